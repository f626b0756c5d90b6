// Reading an undo step's note-data file back into the loaded tracks: each record replaces the data of
// one note of the Fep or FepCut it names. Part of restoring an undo or redo step (editor/undo_restore.h).
// Relies on storage/note_data_record.h for the records and the edit lock. Main thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/notes/undo_note_map.h"

struct DLNoteData;

// Destroys and deletes a note body a restore let go of (made with new); nothing for null.
void UndoDeleteNoteBody(DLNoteData* body);

// Applies an open note-data file (already positioned at its first record) to the loaded tracks of the
// Fep ids it names: each record replaces the data of the note at its index (a part written without
// data leaves the note without data); a record for a Fep without a loaded track ends the reading, one
// whose index names no note is read and dropped. For records of restoredTrack, map entries (n of them)
// whose data id the note held before are marked changed. The edit lock is held by the caller.
void UndoApplyNoteDataFile(FILE* file, int32_t restoredTrack, UndoNoteMapEntry* map, uint32_t n);
