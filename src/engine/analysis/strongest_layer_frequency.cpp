// The strongest layer of an unpitched body (see strongest_layer_frequency.h).
#include "engine/analysis/strongest_layer_frequency.h"

#include <cstddef>

#include "document/notes/note_data.h"

namespace {
// Finds the layer with the largest amplitude sum in a note body that has at least one of these two
// flag bits set, and reports its first frequency.
constexpr int16_t kUnpitchedBits = static_cast<int16_t>(0x8080);
}  // namespace

void DLStrongestLayerFrequency(const DLNoteData* body, float* frequency, float* energy) {
    if (body == nullptr || frequency == nullptr || energy == nullptr) return;
    if ((body->flags & kUnpitchedBits) == 0) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    if (frames == 0) {
        // The energy stays negative here, so in a later call with the same variables a layer that
        // has frames still wins, even with a sum of 0.
        if (*energy < 0.0f && body->harmonicCount > 0 && body->layerCounts[0] > 0 &&
            body->harmonics[0]->frequency != nullptr) {
            *frequency = body->harmonics[0]->frequency[0];
        }
        return;
    }
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            float sum = 0.0f;
            // Amplitude rows are frames long but frequency rows are pitchFrames long, so the two
            // arrays need different offsets for the same layer.
            const uint16_t* amplitude = harmonic->amplitude + static_cast<size_t>(l) * frames;
            for (int32_t f = 0; f < frames; ++f) sum += amplitude[f];
            // The strict comparison keeps the earlier layer on a tie, and a caller's starting
            // energy acts as a threshold.
            if (sum > *energy) {
                *energy = sum;
                *frequency = harmonic->frequency[static_cast<size_t>(l) * pitchFrames];
            }
        }
    }
}
