// Measures of sounds and notes (see sound_measures.h).
#include "sounds/sound_measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/strongest_layer_frequency.h"
#include "sounds/sound_sources.h"

namespace {

constexpr int16_t kUnpitchedBits = static_cast<int16_t>(0x8080);
constexpr float kLoudnessWindowSeconds = 0.15f;

// A set without a track of its own (negative) falls back to its target track.
int32_t SetTrack(const NoteSet* set) { return set->track >= 0 ? set->track : DLTargetTrack(set); }

// The set stores indexes into note list 0. One beyond the list's count gives null, and the callers
// skip it.
const DLNote* SetNote(const DLTrack* record, const NoteSet* set, uint32_t i) {
    const uint32_t index = set->indexes[i];
    return index < record->noteLists[0].count ? &record->noteLists[0].notes[index] : nullptr;
}

// Equal temperament from pitch 69 = 440 Hz: pitch 81 gives 880 Hz and pitch 60 about 261.6 Hz.
float FrequencyOfPitch(float pitch) { return 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f); }

// Largest mean over consecutive windows of `window` cells; the last window may be shorter.
float LargestWindowMean(const std::vector<float>& cells, size_t window) {
    float best = 0.0f;
    // A window of 0 would keep the loop from advancing, so it is raised to 1.
    window = std::max<size_t>(1, window);
    for (size_t from = 0; from < cells.size(); from += window) {
        const size_t to = std::min(cells.size(), from + window);
        float sum = 0.0f;
        for (size_t c = from; c < to; ++c) sum += cells[c];
        // Divides by the cells really in the window, so a short last one is not diluted: cells 1,
        // 3, 2, 8, 9 with window 2 have means 2, 5 and 9, and the result is 9.
        best = std::max(best, sum / static_cast<float>(to - from));
    }
    return best;
}

}  // namespace

float DLNoteSetStrongestFrequency(const NoteSet* set) {
    if (set == nullptr) return 0.0f;
    const DLTrack* record = DLTrackRecord(SetTrack(set));
    if (record == nullptr) return 0.0f;
    // Both values live outside the loop and are handed to every call, so each note is weighed
    // against the strongest layer found so far.
    float frequency = 0.0f;
    float energy = 0.0f;
    for (uint32_t i = 0; i < set->count; ++i) {
        const DLNote* note = SetNote(record, set, i);
        if (note == nullptr || note->part.body == nullptr) continue;
        if ((note->part.body->flags & kUnpitchedBits) == 0) continue;
        DLStrongestLayerFrequency(note->part.body, &frequency, &energy);
    }
    return frequency;
}

float DLTrackStrongestFrequency(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0.0f;
    float frequency = 0.0f;
    float energy = 0.0f;
    const DLNoteList& list = record->noteLists[0];
    // Walks the whole list directly, so no index check is needed as it is for a set.
    for (uint32_t n = 0; n < list.count; ++n) {
        const DLNoteData* body = list.notes[n].part.body;
        if (body != nullptr && (body->flags & kUnpitchedBits) != 0) {
            DLStrongestLayerFrequency(body, &frequency, &energy);
        }
    }
    return frequency;
}

float DLSoundReferenceFrequency(const NoteSet* set) {
    if (set == nullptr) return 0.0f;
    const DLTrack* record = DLTrackRecord(SetTrack(set));
    if (record == nullptr) return 0.0f;
    uint32_t pitched = 0;
    const DLNote* first = nullptr;
    for (uint32_t i = 0; i < set->count; ++i) {
        const DLNote* note = SetNote(record, set, i);
        if (note == nullptr) continue;
        const DLNoteData* body = note->part.body;
        const bool isPitched = body != nullptr && (body->flags & kUnpitchedBits) == 0;
        if (isPitched) ++pitched;
        // A note without a body can be taken as first but is not counted as pitched. Whenever
        // pitched is at least 1, first is therefore not null, which the use of its pitch below
        // relies on.
        if (first == nullptr && (isPitched || body == nullptr)) first = note;
    }
    if (pitched >= 2) return 0.0f;
    if (pitched == 1) return FrequencyOfPitch(first->part.pitch);
    const float strongest = DLNoteSetStrongestFrequency(set);
    if (strongest == 0.0f) return 0.0f;
    // Converts Hz to a pitch number, the reverse of FrequencyOfPitch: 440 Hz gives 12 * log2(32) +
    // 9 = 69. The zero test above keeps the logarithm defined.
    const float pitch = 12.0f * std::log10(strongest * 32.0f / 440.0f) / std::log10(2.0f) + 9.0f;
    // The limits act on the pitch, not on the Hz value: 27.5 Hz is pitch 21, is raised to 25 and
    // comes back as about 34.6 Hz.
    return FrequencyOfPitch(std::clamp(pitch, kSoundReferenceLowestPitch, kSoundReferenceHighestPitch));
}

float DLNoteBodyLoudness(const DLNoteData* body, const uint8_t* layerCounts, int32_t stride) {
    if (body == nullptr || layerCounts == nullptr) return 0.0f;
    const int32_t frames = NoteDataFrameCount(body);
    if (frames <= 0) return 0.0f;
    stride = std::max(1, stride);
    // One cell for each sampled frame, rounded up: 10 frames with stride 4 give 3 cells, for
    // frames 0, 4 and 8. The last sampled frame thus stays inside the body.
    std::vector<float> cells(static_cast<size_t>((frames + stride - 1) / stride), 0.0f);
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        // The smaller count keeps the read inside the layers the body has, even when the caller
        // asks for more.
        const uint32_t layers = std::min(body->layerCounts[h], layerCounts[h]);
        for (uint32_t l = 0; l < layers; ++l) {
            // Amplitudes lie layer after layer, frames values each, so layer l starts at l *
            // frames.
            const uint16_t* amplitude = harmonic->amplitude + static_cast<size_t>(l) * frames;
            for (size_t c = 0; c < cells.size(); ++c) cells[c] += amplitude[c * stride];
        }
    }
    // A body without a positive time step is measured as if its frames were 0.01 s apart, which
    // also avoids a division by zero.
    const float step = body->timeStep > 0.0f ? body->timeStep : 0.01f;
    const auto windowFrames =
        std::max<int32_t>(stride, static_cast<int32_t>(std::lround(kLoudnessWindowSeconds / step)));
    // The window is counted in cells here: at 0.01 s per frame it is 15 frames, and with stride 4
    // that makes 15 / 4 = 3 cells. Since windowFrames is at least stride, the quotient is at least
    // 1.
    return LargestWindowMean(cells, static_cast<size_t>(windowFrames / stride));
}

// Unlike DLNoteBodyLoudness, this sums several notes on a common time line before looking for the
// loudest window, so notes that overlap add up.
float DLSoundSetLoudness(const SoundSource* source) {
    if (source == nullptr || source->notes == nullptr || source->lastFrame <= source->firstFrame) return 0.0f;
    const DLTrack* record = DLTrackRecord(static_cast<int32_t>(source->track));
    // Written as a negated comparison so that a NaN step is rejected along with zero and negative
    // ones.
    if (record == nullptr || !(source->step > 0.0f)) return 0.0f;
    const int32_t span = source->lastFrame - source->firstFrame;
    std::vector<float> cells(static_cast<size_t>(span), 0.0f);
    for (uint32_t i = 0; i < source->notes->count; ++i) {
        const DLNote* note = SetNote(record, source->notes, i);
        if (note == nullptr || note->part.body == nullptr) continue;
        const DLNoteData* body = note->part.body;
        const int32_t frames = NoteDataFrameCount(body);
        // Places the note's first frame in the span, rounded to the nearest frame: start 1.0 s,
        // step 0.01 s and firstFrame 90 give 100 - 90 = 10. A note that starts before the span
        // gets a negative shift.
        const int32_t shift = static_cast<int32_t>(note->start / source->step + 0.5f) - source->firstFrame;
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            const DLHarmonicData* harmonic = body->harmonics[h];
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                const uint16_t* amplitude = harmonic->amplitude + static_cast<size_t>(l) * frames;
                for (int32_t f = 0; f < frames; ++f) {
                    const int32_t cell = f + shift;
                    // Frames that fall before or after the span are dropped; with a shift of -5,
                    // the note's first five frames are left out.
                    if (cell >= 0 && cell < span) cells[static_cast<size_t>(cell)] += amplitude[f];
                }
            }
        }
    }
    // For steps above 0.3 s the rounding gives 0, so the window is held to at least one frame:
    // 0.15 / 0.4 = 0.375 rounds to 0 and becomes 1.
    const auto window = std::max<long>(1, std::lround(kLoudnessWindowSeconds / source->step));
    return LargestWindowMean(cells, static_cast<size_t>(window));
}
