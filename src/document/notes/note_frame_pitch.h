// Setting the pitch of one frame of a note body, with its harmonics following. Used by the Sound
// Palette's sampled sounds, the effect engine's re-pitching and the document model's pitch edits.
// Relies on document/notes/note_data.h. Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Sets the fundamental of the frame (first .. end - 1; a percussion body keeps its one pitch) to
// pitchHz. With moveHarmonics, a new pitch above 0 and an old pitch above 0, every layer's frequency of
// every harmonic at that frame is multiplied by new / old (shifted by new - old on bodies flagged
// kNoteDataShiftFrequencies). Frames outside the body, and bodies without a pitch array, are ignored.
void NoteFrameSetPitch(DLNoteData* body, int32_t frame, bool moveHarmonics, float pitchHz);

// The same operation under the name the document model's pitch code uses.
inline void NoteFrameSetF0(DLNoteData* body, int32_t frame, bool rescaleHarmonics, float f0) {
    NoteFrameSetPitch(body, frame, rescaleHarmonics, f0);
}
