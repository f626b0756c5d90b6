// Inserting a gap of time into a track where a time range or a run of bars begins, optionally with the bar
// pattern of the range that follows it (the scripts' insert_time and insert_bars, the editor's paste). The
// gap is marked by a new note set that the caller owns. Relies on document/timing/time_shifting.h,
// document/timing/bar_ranges.h, document/notes/note_set.h, document/notes/note_set_collect.h, document/notes/note_splitting.h
// (cutting notes at the gap's edge), document/tracks/track_extent.h and document/script_index_notices.h. Main
// thread; the callers hold the edit lock (each operation that changes notes asserts it) and this code takes
// no lock of its own.
#pragma once

#include <cstdint>

// Opens the set's range (start .. end) as a gap in front of the set's notes. The notes crossing the
// range's start are cut there first. A new linked set (capacity 1 with shift, else 1024) takes the
// set's time and frequency ranges; without shift nothing else happens. With shift, DLShiftTime opens
// end - start seconds at the start and the new set marks the gap; with withBars the bar lines now
// inside the shifted range are copied into the gap in front of them (the gap gets the same bar pattern;
// a copy of the start time becomes the new start time; at most 3072 lines) and the script bars are
// told. The track's frame count is refreshed. Returns the new set's id; kNoteSetNoId when the set or
// its track does not exist or the new set cannot be made.
uint32_t NoteSetInsertTime(uint32_t setId, bool shift, bool withBars);

// Inserts a gap over the range of the set (a time range): collects the visible notes of the range
// into a temporary set and calls NoteSetInsertTime (temporary, shift, withBars). Returns the gap set's
// id, 0 when the set or its track does not exist, kNoteSetNoId when the gap cannot be made.
uint32_t DLInsertTimeAt(uint32_t setId, bool withBars);

// Inserts bars first..last (0-based) of the track (-1 = current) as a gap with the same bar pattern:
// bars missing up to last + 1 are made for the measure and dropped again afterwards. Returns 1 when
// bars were inserted, 0 otherwise.
uint32_t BarRangeInsert(int32_t track, uint32_t first, uint32_t last);
