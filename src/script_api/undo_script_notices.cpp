// Notices from the undo store to the scripting side (see undo_script_notices.h). Until the scripting
// API keeps live objects, each notice returns at once. Main thread.
#include "script_api/undo_script_notices.h"

void ScriptNotesRemapped(uint32_t fepId, const UndoNoteMapEntry* map, uint32_t count) {
    (void)fepId;
    (void)map;
    (void)count;
}

bool ScriptNoteEditOpen() { return false; }
