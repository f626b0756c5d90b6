// Deleting a block of notes, optionally with the time it occupied (its inner bar lines go and the later
// material closes up), for a note set, a time range (with one undo step) and a bar range. Relies on
// document/notes/note_set.h, document/notes/note_set_collect.h, document/notes/note_splitting.h, document/notes/note_deletion.h,
// document/timing/bar_ranges.h, document/timing/time_shifting.h, document/tracks/track_extent.h, document/script_index_notices.h
// and document/selection/range_edit_hooks.h (the Fep id, the undo step). Main thread; the callers hold the edit lock
// (each operation that changes notes asserts it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

// Cuts the set's notes at its range's edges (splitOption passed on), deletes every note of the set
// (each logged for undo, its script attributes released, every stored index shifted), and with
// removeTime, when the range is longer than 0.001 s, removes the bar lines inside the range but the
// first (the line after the last inner one goes too), tells the script bars and closes the range's
// time. Returns 1, or 0 when the set or its track does not exist.
uint32_t NoteSetDelete(uint32_t setId, bool removeTime, uint32_t splitOption);

// Deletes the visible notes of the time range with its time; withUndo stores one undo step of those
// notes first. Returns NoteSetDelete's result, 0 when the range or its track does not exist.
uint32_t TimeRangeDelete(uint32_t setId, bool withUndo);

// Deletes bars first..last of the track (-1 = current) with their notes and time, without an undo
// step. 1 done, 0 refused.
uint32_t BarRangeDelete(int32_t track, uint32_t first, uint32_t last);
