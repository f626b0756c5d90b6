// Restoring an undo or redo step into the current track: the snapshot is read back in the open's
// restore mode, unchanged note data is re-linked from memory by id, the data of the notes the edit
// changed comes from the step's note-data file (storage/undo_note_data_apply.h), bars and note indexes
// are reported to the scripting side and the note sets, and the view comes back from the ring slot.
// Relies on storage/project_open.h (restore mode), storage/undo_step_files.h, storage/undo_view_slot.h,
// the documents lock and the edit lock. Main thread; takes DocumentsMutex and then the edit lock, and
// releases them in the reverse order.
#pragma once

// Restores Undo[position] (isUndo) or Redo[position] of the current track's Fep or FepCut, with the
// view from the slot at the position unless keepView. Returns false, changing nothing, when the track
// has no Fep id or history, or when the snapshot could not be read before anything was replaced.
bool DLRestoreUndoStep(bool isUndo, bool keepView);
