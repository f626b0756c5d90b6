// Harmonic synthesis into the mixer's buffers (see harmonic_synthesis.h). No allocation and no locks:
// this runs on the playback thread inside the mixer's hold of the render-cache lock.
#include "render/harmonic_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_sample_values.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_gains.h"
#include "document/harmonics/sine_table.h"
#include "render/mix_gains.h"
#include "render/output_format.h"
#include "render/playback_state.h"

namespace {

// Amplitudes below these (after the gain) are inaudible: exports keep nearly everything, playback drops
// what would round to silence in 16 bits (percussion keeps more, its pieces add up).
constexpr float kExportThreshold = 0.01f;
constexpr float kPlaybackThreshold = 1.0f;
constexpr float kPlaybackPercussionThreshold = 0.5f;
// The fade at the very start and end of a playback, seconds: no partial may click in or out there.
constexpr double kPlaybackEdgeSeconds = 0.01;
// Half a sample plus a hair, so a frame boundary that lies on a sample lands on it despite float error.
constexpr double kPositionRounding = 0.5001;
constexpr int32_t kPanLimit = 32767;
// The phase accumulator: 32 fractional bits below the 15 bits of the table index.
constexpr double kAccumulatorScale = 4294967296.0;
constexpr uint64_t kTableMask = kSineTableSize - 1;

// Nearest sample, halves up, on both sides of zero: a note whose first frame window begins before sample
// 0 must not land a sample later than the same note placed anywhere else on the timeline.
int32_t RoundSamplesHalfUp(double value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

double OutputRate() { return static_cast<double>(OutputFormat.sampleRate); }

int32_t RoundSamples(double value) { return static_cast<int32_t>(value + 0.5); }

// An angle as a 32.32 accumulator value over the sine table (whole turns dropped).
uint64_t AccumulatorOf(double angle) {
    return static_cast<uint64_t>(WrapPhase(angle) * kSineTableStepsPerRadian * kAccumulatorScale + 0.5);
}

// One channel of the oscillator over i in [a, b) relative to startPos.
void AddChannel(float* buffer, int32_t startPos, int32_t a, int32_t b, int32_t count, int32_t half, double phase,
                double step, float scale) {
    const double wrappedStep = WrapPhase(step);
    uint64_t accumulator = AccumulatorOf(phase + wrappedStep * a);
    const uint64_t increment = AccumulatorOf(wrappedStep);
    const float* table = SineTable;
    const float window = 1.0f / static_cast<float>(2 * half);
    for (int32_t i = a; i < b; ++i) {
        const float weight = i < half ? static_cast<float>(i + half) * window : static_cast<float>(count + half - i) * window;
        buffer[startPos + i] += scale * weight * table[(accumulator >> 32) & kTableMask];
        accumulator += increment;
    }
}

// Cuts a percussion frame [posPrev, pos) into pieces, the first spfS samples long and each further one
// spfS / 2 + r x spfS (r uniform in [0, 1]), the last one ending at pos, each mixed from the stored
// phases again.
void AddPercussionPieces(float* const* out, int32_t bufferLength, int32_t posPrev, int32_t pos, int32_t spfS,
                         const double* phases, int32_t pan, uint32_t channels, float freq, float amp) {
    int32_t pieceStart = posPrev;
    int32_t pieceLength = spfS;
    while (pieceStart < pos) {
        // A frame step of under one sample still ends the walk, one sample at a time.
        pieceLength = std::clamp(pieceLength, 1, pos - pieceStart);
        DLAddPartialFrame(out, bufferLength, pieceStart, pieceLength, phases, pan, channels, freq, amp);
        pieceStart += pieceLength;
        const double r = static_cast<double>(std::rand()) / RAND_MAX;
        pieceLength = spfS / 2 + static_cast<int32_t>(r * spfS);
    }
}

}  // namespace

int32_t DLNoteFirstFrameSample(const DLNote* note, double rate) {
    return RoundSamplesHalfUp(static_cast<double>(note->placementStart) * rate);
}

int32_t DLMixBodyLayer(float* const* out, const DLNoteData* body, int32_t track, int32_t start, int32_t end,
                       int32_t noteStart, uint32_t pass, uint32_t channels, int32_t halfSpf, int32_t spfS) {
    if (body == nullptr) return 1;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        if (body->layerCounts[h] <= pass) continue;
        DLMixHarmonicLayer(out, body, h, noteStart, track, start, end, 0, end - start, pass, channels, false,
                           halfSpf, spfS);
    }
    return 1;
}

void DLMixHarmonicLayer(float* const* out, const DLNoteData* body, uint32_t h, int32_t noteStart, int32_t track,
                        int32_t start, int32_t end, int32_t offset, int32_t length, uint32_t layer,
                        uint32_t channels, bool playback, int32_t halfSpf, int32_t spfS) {
    if (body == nullptr || h >= body->harmonicCount) return;
    const DLHarmonicData* harmonic = body->harmonics[h];
    if (harmonic == nullptr || harmonic->amplitude == nullptr || layer >= body->layerCounts[h]) return;
    const bool percussion = NoteDataIsPercussion(body);
    if (percussion) halfSpf = std::min(halfSpf, spfS / 2);
    const float gain = DLNoteMixGain(body, track, 0.0f);
    if (gain == 0.0f) return;

    const float threshold =
        !playback ? kExportThreshold : (percussion ? kPlaybackPercussionThreshold : kPlaybackThreshold);
    int32_t lastAudible = body->endFrame - 1;
    const int32_t l = static_cast<int32_t>(layer);
    while (lastAudible >= body->firstFrame && NoteDataHarmonicAmplitude(body, h, lastAudible, l) * gain < threshold) {
        --lastAudible;
    }
    if (lastAudible < body->firstFrame) return;

    const int32_t voiceOffset = RoundSamples(body->renderTimeOffset * OutputRate());
    DLRenderHarmonicFrames(out, body, h, track, end - start, offset, length, layer, channels, playback, halfSpf, spfS,
                           body->firstFrame, lastAudible + 1, noteStart - start + offset, voiceOffset);
}

void DLRenderHarmonicFrames(float* const* out, const DLNoteData* body, uint32_t h, int32_t track,
                            int32_t bufferLength, int32_t offset, int32_t length, uint32_t layer, uint32_t channels,
                            bool playback, int32_t halfSpf, int32_t spfS, int32_t firstFrame, int32_t endFrame,
                            int32_t position, int32_t voiceOffset) {
    if (body == nullptr) return;
    const double rate = OutputRate();
    const int32_t edge = RoundSamples(rate * kPlaybackEdgeSeconds);
    const bool firstBlock = playback && PlaybackChunkAtStart;
    const bool lastBlock = playback && PlaybackChunkAtEnd;
    const bool percussion = NoteDataIsPercussion(body);
    const int32_t panOffset = DLNotePanOffset(body, track);
    const int32_t l = static_cast<int32_t>(layer);
    const double origin = kPositionRounding + position + voiceOffset;

    double t = 0.0;
    for (int32_t f = firstFrame; f < endFrame; ++f) {
        const double tPrev = t;
        t += NoteDataFrameTimeStep(body, f - body->firstFrame);
        // Rounded down, not toward zero: a frame that starts before the buffer (a chunk or block seam)
        // must land on the same sample as it does in a buffer that holds its start.
        const int32_t pos = static_cast<int32_t>(std::floor(t * rate + origin));
        const int32_t posPrev = static_cast<int32_t>(std::floor(tPrev * rate + origin));
        if (pos + halfSpf < offset) continue;
        if (posPrev - halfSpf >= offset + length) break;
        if (firstBlock && posPrev < edge) continue;
        if (lastBlock && pos >= bufferLength - edge) break;

        const float freq = NoteHarmonicFreqAtFrame(body, h, f, l);
        if (freq == 0.0f) continue;
        const float amp = NoteDataHarmonicAmplitude(body, h, f, l) * DLNoteMixGain(body, track, freq);
        double phases[2] = {0.0, 0.0};
        DLUnpackPhasePair(DLHarmonicPackedValueAt(body, h, f, l), &phases[0], &phases[1]);
        const int32_t pan = std::clamp(DLHarmonicSignedValueAt(body, h, f, l) + panOffset, -kPanLimit, kPanLimit);
        if (percussion) {
            AddPercussionPieces(out, bufferLength, posPrev, pos, spfS, phases, pan, channels, freq, amp);
        } else {
            DLAddPartialFrame(out, bufferLength, posPrev, pos - posPrev, phases, pan, channels, freq, amp);
        }
    }
}

void DLAddPartialFrame(float* const* out, int32_t bufferLength, int32_t startPos, int32_t count, const double* phases,
                       int32_t pan, uint32_t channels, float freq, float amp) {
    const double rate = OutputRate();
    if (!(freq > 0.0f) || amp == 0.0f || count < 2 || !(freq < rate / 2.0) || SineTable == nullptr) return;
    const int32_t half = count >> 1;
    const double step = freq * kTwoPi / rate;
    float gains[2] = {1.0f, 1.0f};
    DLPanGains(gains, pan, channels);
    const int32_t a = std::max(-startPos, -half);
    const int32_t b = std::min(bufferLength - startPos, half + count);
    if (a >= b) return;
    AddChannel(out[0], startPos, a, b, count, half, phases[0], step, amp * gains[0]);
    if (channels >= 2) AddChannel(out[1], startPos, a, b, count, half, phases[1], step, amp * gains[1]);
}
