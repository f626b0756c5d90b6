// Restoring an undo or redo step into the current track: the snapshot is read back in the open's
// restore mode, unchanged note data is re-linked from memory by id, the data of the notes the edit
// changed comes from the step's note-data file, bars and note indexes are reported to the scripting
// side and the note sets, and the view comes back from the ring slot. Relies on
// storage/project_open.h (restore mode), storage/undo_step_files.h, storage/undo_view_slot.h, the
// documents lock and the edit lock. Main thread; takes DocumentsMutex and then the edit lock, and
// releases them in the reverse order.
#pragma once

#include <cstdint>
#include <cstdio>

// One note of the track before a restore, by its old index.
struct UndoNoteMapEntry {
    uint32_t newIndex;   // its index after the restore; 0x7fffffff when its note data is gone
    uint32_t dataId;     // the id of its note data; 0x7fffffff when it had none
    uint8_t changed;     // its note data was replaced from the step's note-data file
};

// Restores Undo[position] (isUndo) or Redo[position] of the current track's Fep or FepCut, with the
// view from the slot at the position unless keepView. Returns false, changing nothing, when the track
// has no Fep id or history, or when the snapshot could not be read before anything was replaced.
bool DLRestoreUndoStep(bool isUndo, bool keepView);

// Applies an open note-data file (already positioned at its first record) to the loaded tracks of the
// Fep ids it names: each record replaces the data of the note at its index (a part written without
// data leaves the note without data); a record for a Fep without a loaded track ends the reading, one
// whose index names no note is read and dropped. For records of restoredTrack, map entries (n of them)
// whose data id the note held before are marked changed. The edit lock is held by the caller.
void UndoApplyNoteDataFile(FILE* file, int32_t restoredTrack, UndoNoteMapEntry* map, uint32_t n);
