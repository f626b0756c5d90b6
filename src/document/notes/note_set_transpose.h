// Transposing the notes of a note set by semitones, or giving them all one pitch: the notes are cut at the
// set's range first, each is logged for undo and transposed by the editor's transposition (through
// document/selection/range_edit_hooks.h, which also gives the pitch axis's range). Relies on document/notes/note_set.h and
// document/notes/note_splitting.h. Main thread; the callers hold the edit lock (each operation that changes notes
// asserts it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

// Transposes every note of the set by semitones. 1 done, 0 when the set or its track does not exist.
uint32_t NoteSetTranspose(uint32_t setId, float semitones);

// Gives every note of the set the pitch (a MIDI number, held inside the pitch axis's whole range) by
// transposing it by the difference. 1 done, 0 when the set or its track does not exist.
uint32_t NoteSetAssignPitch(uint32_t setId, float pitch);
