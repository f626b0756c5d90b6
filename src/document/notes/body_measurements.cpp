// Body measurements over frame ranges (see body_measurements.h). Pure reads.
#include "document/notes/body_measurements.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"

namespace {

// Positions [first, last] of a frame range on the body's grid; empty when first > last.
struct FrameSpan {
    // Both ends count from the body's firstFrame, so they index its arrays directly; last is
    // included in the range.
    int32_t first;
    int32_t last;
    bool IsEmpty() const { return first > last; }
    // Only meaningful for a span that is not empty: [2, 5] counts 4 frames.
    int32_t Count() const { return last - first + 1; }
};

// Turns absolute frames into array positions. With firstFrame 10 and 20 frames, 12 to 15 gives [2,
// 5], a start of 12 alone gives [2, 2], an end of 15 alone gives [0, 5], and -1 for both gives [0,
// 19]. A range wholly before or after the body comes out with first above last, so callers test
// IsEmpty before they loop or divide.
FrameSpan SpanOf(const DLNoteData* body, int32_t startFrame, int32_t endFrame) {
    const int32_t frames = NoteDataFrameCount(body);
    FrameSpan span{startFrame == -1 ? 0 : startFrame - body->firstFrame, frames - 1};
    if (startFrame != -1 || endFrame != -1) {
        const int32_t end = endFrame != -1 ? endFrame : startFrame;
        span.last = std::min(frames - 1, end - body->firstFrame);
    }
    // A start before the body reads from its first frame rather than before its arrays.
    span.first = std::max(0, span.first);
    return span;
}

// Either source can leave the callers without a body, so they test the result before reading it.
const DLNoteData* BodyOf(const DLNote* note, bool useCopy) {
    if (note == nullptr) return nullptr;
    return useCopy ? NoteEditCopyIfShared(note) : note->part.body;
}

// Reads all kMaxHarmonics entries whatever the body's harmonicCount is, so a mask must have its
// full length even for a body with few harmonics.
uint32_t TakenHarmonics(const uint8_t* mask) {
    uint32_t taken = 0;
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) taken += mask[k] != 0 ? 1 : 0;
    return taken;
}

// Gives the lowest taken harmonic, which is the only one when TakenHarmonics has returned 1; the
// pitch method checks that first.
int32_t OnlyHarmonic(const uint8_t* mask) {
    for (uint32_t k = 0; k < kMaxHarmonics; ++k) {
        if (mask[k] != 0) return static_cast<int32_t>(k);
    }
    return -1;
}

// Layers lie one after another, each a full frame count long: with 20 frames, layer 2 at frame 5
// is element 45. Nothing is bounds-checked here, so k, l and t must already be within the body.
uint16_t Amplitude(const DLNoteData* body, uint32_t k, uint32_t l, int32_t t) {
    return body->harmonics[k]->amplitude[size_t{l} * NoteDataFrameCount(body) + t];
}

// The sum of every layer of the harmonics the mask takes (all without one) at frame t.
double SummedAmplitude(const DLNoteData* body, const uint8_t* mask, int32_t t) {
    double sum = 0.0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (mask != nullptr && mask[k] == 0) continue;
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += Amplitude(body, k, l, t);
    }
    return sum;
}

}  // namespace

uint64_t TimeToFrameCount(const DLNote* note, int32_t track, float seconds) {
    if (DLTrackRecord(track) == nullptr) return 0;
    const double step = DLNoteTimeStep(note, track);
    // Written as negated comparisons so that a NaN step or time also ends here instead of reaching
    // the integer conversion.
    if (!(step > 0.0) || !(seconds > 0.0f)) return 0;
    // Adding a half before the truncation rounds to the nearest frame: 0.128 s at a step of 0.01 s
    // is 12.8, then 13.3, so 13.
    return static_cast<uint64_t>(seconds / step + 0.5);
}

// Takes a weighted mean in one of two ways: from the body's own pitch or formant curve, or, when
// the mask takes exactly one harmonic, from that harmonic's layer frequencies. The formant flag
// matters only to the first way and the layer only to the second.
float HarmonicPitchAtFrame(const DLNote* note, bool formant, int32_t startFrame, int32_t endFrame,
                           const uint8_t* harmonicMask, int32_t layer, bool useCopy) {
    const DLNoteData* body = BodyOf(note, useCopy);
    if (body == nullptr) return 0.0f;
    if (harmonicMask == nullptr && layer >= 0) return 0.0f;
    const FrameSpan span = SpanOf(body, startFrame, endFrame);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    if (span.IsEmpty() || pitchFrames <= 0) return 0.0f;

    double weights = 0.0;
    double sum = 0.0;
    if (harmonicMask == nullptr || TakenHarmonics(harmonicMask) != 1) {
        const float* curve = formant ? body->formant : body->pitch;
        if (curve == nullptr) return 0.0f;
        for (int32_t t = span.first; t <= span.last; ++t) {
            // The curve can have fewer entries than the body has frames (one on percussion), so
            // later frames reuse its last entry.
            const float frequency = curve[std::min(t, pitchFrames - 1)];
            // A frequency of 0 is left out of both sums; counting it would pull the mean towards
            // 0.
            if (frequency == 0.0f) continue;
            // The floor of 0.001 lets silent frames still yield a mean while hardly affecting
            // louder ones. 200 Hz at amplitude 300 and 100 Hz at 100 give 70000 / 400 = 175 Hz.
            const double weight =
                NoteDataIsPercussion(body) ? 1.0 : std::max(0.001, SummedAmplitude(body, harmonicMask, t));
            weights += weight;
            sum += weight * frequency;
        }
    } else {
        const int32_t k = OnlyHarmonic(harmonicMask);
        // The mask can name a harmonic this body does not have; reading on would go past its
        // harmonics.
        if (k >= body->harmonicCount) return 0.0f;
        const DLHarmonicData* h = body->harmonics[k];
        const uint32_t count = body->layerCounts[k];
        for (uint32_t l = 0; l < count; ++l) {
            if (layer >= 0 && l != static_cast<uint32_t>(layer)) continue;
            for (int32_t t = span.first; t <= span.last; ++t) {
                // Frequency layers are pitchFrames apart, while amplitude layers are a full frame
                // count apart, so the two arrays need separate indexes.
                const float frequency = h->frequency[size_t{l} * pitchFrames + std::min(t, pitchFrames - 1)];
                if (frequency == 0.0f) continue;
                const double weight = std::max(0.001, static_cast<double>(Amplitude(body, k, l, t)));
                weights += weight;
                sum += weight * frequency;
            }
        }
    }
    // Reached when every frequency was 0 or the wanted layer does not exist.
    if (weights == 0.0) return 0.0f;
    return static_cast<float>(sum / weights);
}

double HarmonicVolumeAtFrame(const DLNote* note, int32_t startFrame, int32_t endFrame,
                             const uint8_t* harmonicMask, int32_t layer, bool useCopy) {
    const DLNoteData* body = BodyOf(note, useCopy);
    if (body == nullptr) return 0.0;
    if (harmonicMask == nullptr && layer >= 0) return 0.0;
    const FrameSpan span = SpanOf(body, startFrame, endFrame);
    if (span.IsEmpty()) return 0.0;
    double sum = 0.0;
    for (int32_t t = span.first; t <= span.last; ++t) {
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            if (harmonicMask != nullptr && harmonicMask[k] == 0) continue;
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                if (layer >= 0 && l != static_cast<uint32_t>(layer)) continue;
                sum += Amplitude(body, k, l, t);
            }
        }
    }
    // Divides by frames, not by layers or harmonics, so stacked layers add up: frame sums of 300
    // and 500 give 400. The empty check above keeps the divisor at 1 or more.
    return sum / span.Count();
}

int32_t NoteMeanPanOverFrames(const DLNoteData* body, int32_t startFrame, int32_t endFrame,
                              const uint8_t* harmonicMask, int32_t layer) {
    if (body == nullptr || body->harmonicCount == 0) return 0;
    if (harmonicMask == nullptr && layer >= 0) return 0;
    const FrameSpan span = SpanOf(body, startFrame, endFrame);
    if (span.IsEmpty()) return 0;
    const int32_t frames = NoteDataFrameCount(body);
    double weights = 0.0;
    double sum = 0.0;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        const DLHarmonicData* h = body->harmonics[k];
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = span.first; t <= span.last; ++t) {
                const size_t at = size_t{l} * frames + t;
                // A silent sample weighs 1, so a wholly silent body still gives the plain mean of
                // its pans. Pans of 1000 at amplitude 300 and -1000 at 100 give 200000 / 400 =
                // 500.
                const double weight = h->amplitude[at] != 0 ? static_cast<double>(h->amplitude[at]) : 1.0;
                weights += weight;
                sum += weight * h->pan[at];
            }
        }
    }
    // Each sample weighs at least 1, so this is reached only when no harmonic has a layer.
    if (weights == 0.0) return 0;
    const double mean = std::clamp(sum / weights, -32767.0, 32767.0);
    return static_cast<int32_t>(std::round(mean));
}
