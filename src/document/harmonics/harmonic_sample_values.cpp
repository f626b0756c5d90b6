// Stored per-layer values of a note body read by position (see harmonic_sample_values.h).
#include "document/harmonics/harmonic_sample_values.h"

#include <cstddef>

#include "document/notes/note_data.h"

namespace {

// The harmonic of an in-range position, or null; *index receives the sample's element index.
const DLHarmonicData* SampleAt(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer, size_t* index) {
    if (body == nullptr || k >= body->harmonicCount) return nullptr;
    if (frame < body->firstFrame || frame >= body->endFrame) return nullptr;
    if (layer < 0 || layer >= body->layerCounts[k]) return nullptr;
    *index = static_cast<size_t>(frame - body->firstFrame) +
             static_cast<size_t>(NoteDataFrameCount(body)) * static_cast<size_t>(layer);
    return body->harmonics[k];
}

}  // namespace

uint32_t DLHarmonicPackedValueAt(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer) {
    size_t index = 0;
    const DLHarmonicData* harmonic = SampleAt(body, k, frame, layer, &index);
    if (harmonic == nullptr || harmonic->phase == nullptr) return 0;
    return harmonic->phase[index];
}

int16_t DLHarmonicSignedValueAt(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer) {
    size_t index = 0;
    const DLHarmonicData* harmonic = SampleAt(body, k, frame, layer, &index);
    if (harmonic == nullptr || harmonic->pan == nullptr) return 0;
    return harmonic->pan[index];
}
