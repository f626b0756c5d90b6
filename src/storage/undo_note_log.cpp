// Logging of notes into the open undo step (see undo_note_log.h). Without the undo store there is
// never an open step, so there is nothing to log and no note flag changes.
// Caller holds the edit lock.
#include "storage/undo_note_log.h"

void UndoLogNoteChange(uint32_t fepId, int32_t track, uint32_t noteIndex) {
    (void)fepId;
    (void)track;
    (void)noteIndex;
}
