// The notes of a track, or of a note set, in order of placement start: the order in which the mixer and
// the exports walk them. Relies on document/track_table.h, document/note_set.h and
// audio_io/input_recording_state.h. Reads the track under the caller's edit or render-cache lock.
#pragma once

#include <cstdint>

struct NoteSet;

// A new array (malloc-family; the caller frees it with free) of note indexes of list 0 of the track
// (-1 = current), or of the set's entries when set is not null, ordered by placement start; equal starts
// keep their order. Without a set, the notes a running input recording appended (from
// InputRecordingFirstNote on) follow in their own order. *count (when not null) receives the entries:
// the track's note count, or the set's. The array is always built anew, so rebuild and reserved only
// say what the caller expects (callers pass the first-block flag and 1).
// Null, *count 0, for a bad track, an empty list or set, or when memory fails.
uint32_t* DLSortedNoteIndexes(int32_t track, bool rebuild, int32_t reserved, const NoteSet* set, uint32_t* count);
