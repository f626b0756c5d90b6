// Logging of notes into the open undo step: before a note changes or is deleted, its state is
// written to the step's note-data file once. Relies on the undo store's open step.
// Callers hold the edit lock (document/edit_lock.h); main thread or the thread doing the edit.
#pragma once

#include <cstdint>

// Records note noteIndex of the track in the open undo step when it belongs to the step's change set
// (flag 0x20) and is not logged yet (flag 0x10 clear), then sets 0x10; otherwise nothing.
// fepId: the Fep or FepCut whose step it is; 0x7FFFFFFF takes the track's own. track: -1 = current.
// Interim: no undo step is ever open yet, so nothing is recorded and no flag changes.
void UndoLogNoteChange(uint32_t fepId, int32_t track, uint32_t noteIndex);
