// Note-body readers (see note_body_readers.h).
#include "document/notes/note_body_readers.h"

#include <cstddef>

#include "document/notes/note_data.h"

namespace {

// The pitch-frame position of a frame limited into the body: 0 on percussion bodies.
int32_t PitchPosition(const DLNoteData* body, int32_t frame) {
    // Percussion bodies skip the frame limits altogether, as their position does not depend on the
    // frame.
    if (NoteDataIsPercussion(body)) return 0;
    if (frame < body->firstFrame) frame = body->firstFrame;
    if (frame > body->endFrame - 1) frame = body->endFrame - 1;
    return frame - body->firstFrame;
}

}  // namespace

float NotePitchAtFrame(const DLNoteData* body, int32_t frame) {
    // PitchPosition needs at least one frame to give a valid index, so the count is tested before
    // it is called.
    if (body == nullptr || NoteDataFrameCount(body) <= 0 || body->pitch == nullptr) return 0.0f;
    return body->pitch[PitchPosition(body, frame)];
}

float NoteHarmonicFreqAtFrame(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer) {
    if (body == nullptr || k >= body->harmonicCount || NoteDataFrameCount(body) <= 0) return 0.0f;
    const DLHarmonicData* harmonic = body->harmonics[k];
    if (harmonic == nullptr) return 0.0f;
    const int32_t position = PitchPosition(body, frame);
    if (layer == -1 && harmonic->harmonicNumber > 0 && !NoteDataIsPercussion(body)) {
        // The model frequency needs the fundamental; without it the result is 0 and the stored
        // frequencies are not tried instead.
        if (body->pitch == nullptr) return 0.0f;
        const float h = static_cast<float>(harmonic->harmonicNumber);
        float value = h * body->pitch[position];
        const float b = body->inharmonicity;
        // For h = 2, a fundamental of 100 and b = 0.001, 200 is multiplied by 1.003 and gives
        // 200.6. The factor is 1 for h = 1.
        if (b > 0.0f) value *= b * (h * h - 1.0f) + 1.0f;
        return value;
    }
    if (layer < -1) return 0.0f;
    // Layer -1 arrives here for percussion bodies and for harmonics without a positive number, and
    // reads layer 0.
    const int32_t l = layer < 0 ? 0 : layer;
    if (l >= body->layerCounts[k] || harmonic->frequency == nullptr) return 0.0f;
    return harmonic->frequency[static_cast<size_t>(l) * static_cast<size_t>(NoteDataPitchFrameCount(body)) +
                              static_cast<size_t>(position)];
}
