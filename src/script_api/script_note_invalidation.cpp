// Stale-marking of a note's script objects (see script_note_invalidation.h). Main thread.
#include "script_api/script_note_invalidation.h"

#include "storage/undo_change_set.h"

void ScriptInvalidateNoteObjects(uint32_t fepId, uint32_t noteIndex) {
    (void)fepId;
    (void)noteIndex;
}

void ScriptInvalidateNoteObjects(const UndoChangeEntry* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) ScriptInvalidateNoteObjects(entries[i].fepId, entries[i].noteIndex);
}
