// Deleting a note of a track's note list: logging it for undo, releasing its script attributes,
// shifting every stored note index past it, freeing its body and, when asked, removing its record.
// Relies on document/notes/note_list.h, document/notes/note_index_upkeep.h and the undo logging
// service (document/selection/range_edit_hooks.h).
// The caller holds the edit lock; the script release takes the interpreter lock itself, so any
// thread that holds the edit lock may call it.
#pragma once

#include <cstdint>

// Bit of DLDeleteNote's mode: the note is being moved elsewhere (its record was copied), so it is
// neither logged, released, shifted out of the stored indexes nor freed.
constexpr uint32_t kDeleteNoteMoveOnly = 0x1;

// Deletes note noteIndex of list 0 of the track (-1 = current). Unless mode has kDeleteNoteMoveOnly:
// logs the note for undo with fepId (0x7FFFFFFF: the track's own document), releases its script
// attributes, shifts every stored index (NoteIndexesShift(track, noteIndex + 1, -1)), frees the bodies
// of all its parts and, when the record goes too, its notation lists. With removeRecord the later
// records move down one place and the list is shortened by one (DLRemoveNote); without it the record
// stays, without a body. Nothing for an invalid track or an index not below the note count.
void DLDeleteNote(uint32_t noteIndex, int32_t track, uint32_t fepId, uint32_t mode, bool removeRecord);
