// Whether the notes of a set may be joined into one: they must lie on a valid track and their bodies
// must be stretched alike (consecutive entries' time steps within the larger of their tolerances).
// Relies on document/notes/note_set_track.h and document/notes/note_access.h. Main thread, under the edit lock.
#pragma once

#include <cstdint>

struct NoteSet;

// The message shown when the time steps differ.
extern const char16_t kJoinStretchMessage[];

// -1 for a set without a valid track; -101 with fewer than 2 notes; -103 when two consecutive entries'
// time steps differ by more than the larger of their tolerances (d / k - 0.5001 x d / (k + 1), d the
// placement length, k the body's frame count; 0.001 without a body or with k < 1), showing
// kJoinStretchMessage when showMessage is set; else 0.
int32_t NoteJoinCheck(const NoteSet* set, bool showMessage);
