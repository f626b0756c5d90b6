// Transposing a note (see note_transpose.h). Main thread.
#include "editor/note_transpose.h"

#include <algorithm>
#include <cmath>

#include "document/note_data.h"
#include "document/note_record.h"
#include "document/track_table.h"
#include "editor/view_ranges.h"

namespace {

// Shifts below this many semitones are not worth a change.
constexpr float kLeastShift = 0.01f;

// Multiplies n values by factor.
void Scale(float* values, size_t n, float factor) {
    // An array the body does not have is skipped, so callers pass its pointers unchecked.
    if (values == nullptr) return;
    for (size_t i = 0; i < n; ++i) values[i] *= factor;
}

}  // namespace

void TransposeNote(int32_t track, uint32_t noteIndex, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   int32_t /*fromFrame*/, int32_t /*toFrame*/, bool reRender, bool formants, float semitones) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return;
    DLNote& note = record->noteLists[0].notes[noteIndex];
    DLNoteData* body = note.part.body;
    // A negative flags value means the top bit is set, which marks a percussion body; it has no
    // pitch to shift.
    if (body == nullptr || body->flags < 0) return;
    const float pitch = std::clamp(note.part.pitch + semitones, FullPitchRange[0], FullPitchRange[1]);
    // The shift is taken again from the clamped pitch, so the frequencies move exactly as far as
    // the pitch. With an upper edge of 63, pitch 60 and a request of 5 give 3 semitones and a
    // factor of about 1.19.
    semitones = pitch - note.part.pitch;
    if (std::fabs(semitones) < kLeastShift) return;
    const float factor = std::pow(2.0f, semitones / 12.0f);
    note.part.pitch = pitch;
    note.part.frequency *= factor;
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    // These per-frame values are multiplied by the ratio, unlike part.pitch, which counts
    // semitones and is added to.
    Scale(body->pitch, pitchFrames, factor);
    if (formants) Scale(body->formant, pitchFrames, factor);
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        // The array holds pitchFrames values for each of the harmonic's layers, so the length is
        // the product.
        Scale(body->harmonics[k]->frequency, pitchFrames * body->layerCounts[k], factor);
    }
    if (reRender) body->flags |= kNoteDataRefreshRender;
}
