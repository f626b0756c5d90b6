// Later logging of notes into the open undo step: a script run stores one step with every note armed
// and its note files left open; before a note changes or is deleted, its state is written to the
// step's note-data file once, under its index at step time. Relies on storage/undo_step_files.h.
// Callers hold the edit lock (document/selection/edit_lock.h); main thread.
#pragma once

#include <cstdint>

// Writes note noteIndex of the track into the open undo step of the Fep when that step's note files
// are open and the note is armed and not logged yet (flags & (kNoteUndoMark | kNoteUndoLogged) ==
// kNoteUndoMark); it is then marked logged. Otherwise nothing. fepId: the Fep or FepCut whose step it
// is; an id whose low 31 bits are all set (-1, 0x7fffffff) takes the track's own (then a negative track
// is the current one). With a Fep id given, a negative track takes the Fep's loaded track.
void UndoLogNoteChange(uint32_t fepId, int32_t track, uint32_t noteIndex);
