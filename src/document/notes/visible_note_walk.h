// Walking a track's note list to the next or previous note that is shown and selectable
// (DLNoteIsVisible with no ignore flags), as the editor's note-by-note keys do. Relies on
// document/tracks/track_table.h and document/notes/note_visibility.h. Main thread, or under the edit lock.
#pragma once

#include <cstdint>

// The first index >= from of list 0 of the track (-1 = current) whose note is visible; the note count
// when there is none or from is at or past it; 0 for an invalid track.
uint32_t NextVisibleNote(int32_t track, uint32_t from);
// NextVisibleNote on the current track.
uint32_t NextVisibleNoteCurrent(uint32_t from);

// The last index <= from whose note is visible (from past the end starts at the last note); -1 when
// there is none, from is negative or the track is invalid.
int32_t PrevVisibleNote(int32_t track, int32_t from);
// PrevVisibleNote on the current track.
int32_t PrevVisibleNoteCurrent(int32_t from);
