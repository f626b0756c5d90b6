// Notices to the live script objects about moved note and bar indexes (see script_index_notices.h).
// Until the scripting API's object registry exists there are no objects to update, so each notice
// returns at once. Main thread.
#include "script_api/script_index_notices.h"

void ScriptShiftNoteIndices(uint32_t fepId, uint32_t position, int32_t count) {
    (void)fepId;
    (void)position;
    (void)count;
}

void ScriptObjectsShiftNoteIndexes(uint32_t fepId, uint32_t from, int32_t delta) {
    (void)fepId;
    (void)from;
    (void)delta;
}

void ScriptObjectsRemapNoteIndexes(uint32_t fepId, const uint32_t* oldToNew, uint32_t count) {
    (void)fepId;
    (void)oldToNew;
    (void)count;
}

void ScriptSwapNoteIndexes(uint32_t fepId, uint32_t a, uint32_t b) {
    (void)fepId;
    (void)a;
    (void)b;
}
