// Storing an undo step: the view state into the ring slot at the position, the track as a snapshot
// project file ("Backup" form, note bodies by id only), the note data of the change set into the
// step's note-data file with their ids in the id file, then the position moves on. With later logging
// every note is armed and the note files stay open for UndoLogNoteChange. Relies on
// storage/project_save.h, storage/undo_step_files.h, storage/undo_disk_rules.h and
// storage/undo_view_slot.h. Main thread; holds the edit mutex for the snapshot and the note files.
#pragma once

#include <cstdint>

struct UndoChangeSet;

// See DLStoreUndoStep (storage/undo_change_set.h), which calls this.
uint32_t UndoStoreStep(UndoChangeSet* set, bool isRedo, int32_t track, bool logLater, uint32_t flags);
