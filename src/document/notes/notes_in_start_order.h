// The notes of a track, or of a note set, in order of placement start: the order in which the mixer and
// the exports walk them. Relies on document/tracks/track_table.h, document/notes/note_set.h and
// document/analysis/input_activity.h. Reads the track under the caller's edit or render-cache lock.
#pragma once

#include <cstdint>

struct NoteSet;

// A new array (malloc-family; the caller frees it with free) of note indexes of list 0 of the track
// (-1 = current), or of the set's entries when set is not null, ordered by placement start; equal starts
// keep their order. Without a set and with limit, the notes a running input recording appended (from
// InputRecordingFirstNote on) follow in their own order. *count (when not null) receives the entries:
// the track's note count, or the set's. The array is always sorted anew, so forced only says what the
// caller expects (the mixer passes its first-block flag).
// Null, *count 0, for a bad track, an empty list or set, or when memory fails.
uint32_t* NotesInStartOrder(int32_t track, bool forced, bool limit, const NoteSet* set, uint32_t* count);
