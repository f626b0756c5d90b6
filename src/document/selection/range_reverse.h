// Reversing a block of notes: each note's body frames are reversed, and in time the notes and the bar lines
// inside the block are mirrored within its range (the start time never moves), for a note set, a time range
// and a bar range. Relies on document/notes/note_set.h, document/notes/note_set_collect.h, document/notes/note_splitting.h,
// document/notes/slice_editing.h (NoteReverseSlices), document/timing/bar_ranges.h and document/selection/range_edit_hooks.h (undo
// log, time effects). Main thread; the callers hold the edit lock (each operation that changes notes asserts
// it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

// Cuts the set's notes at its range's edges and reverses each note's body (logged for undo first); with
// inTime the notes are also mirrored in the set's range and so are the bar lines strictly inside it
// (from 0.002 s after its start). Returns 1, or 0 when the set or its track does not exist.
uint32_t NoteSetReverse(uint32_t setId, bool inTime);

// NoteSetReverse in time of the visible notes of the time range. 1 or 0.
uint32_t TimeRangeReverse(uint32_t setId);

// NoteSetReverse in time of the visible notes of bars first..last of the track (-1 = current). 1 or 0.
uint32_t BarRangeReverse(int32_t track, uint32_t first, uint32_t last);
