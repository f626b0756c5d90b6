// Fitting the frames of a sampled sound note's body to the note's length: when such a note is
// stretched its body is not re-timed but gets as many frames as the new length holds, the added
// frames repeating the sound from its beginning. Relies on document/note_data.h and
// document/harmonic_layout.h (the layout rebuild). Main thread, under the caller's edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// Gives the note's body max(1, trunc((end - start) / timeStep)) frames: the layout is rebuilt for that
// count, frames that remain keep their values and added frames repeat the existing ones in order
// (frame F + i takes frame i mod F). track (-1 = current) is not otherwise read. Returns 1 (also when
// the count is unchanged), 0 for a null note or body, a time step that is not positive, or when
// memory fails (the body is then emptied by the rebuild).
int32_t SoundNoteResizeFrames(DLNote* note, int32_t track, float timeStep);
