// Notices to the live script objects about moved note and bar indexes (see script_index_notices.h):
// each passes its arguments to the installed handler, if any. Main thread.
#include "document/script_index_notices.h"

namespace {

ScriptIndexNoticeHooks installedHooks = {};

}  // namespace

void ScriptShiftNoteIndices(uint32_t fepId, uint32_t position, int32_t count) {
    if (installedHooks.shiftNoteIndices != nullptr) installedHooks.shiftNoteIndices(fepId, position, count);
}

void ScriptMoveBarIndices(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count) {
    if (installedHooks.moveBarIndices != nullptr) installedHooks.moveBarIndices(fepId, from, to, count);
}

void ScriptObjectsShiftNoteIndexes(uint32_t fepId, uint32_t from, int32_t delta) {
    if (installedHooks.objectsShiftNoteIndexes != nullptr) installedHooks.objectsShiftNoteIndexes(fepId, from, delta);
}

void ScriptObjectsRemapNoteIndexes(uint32_t fepId, const uint32_t* oldToNew, uint32_t count) {
    if (installedHooks.objectsRemapNoteIndexes != nullptr) {
        installedHooks.objectsRemapNoteIndexes(fepId, oldToNew, count);
    }
}

void ScriptSwapNoteIndexes(uint32_t fepId, uint32_t a, uint32_t b) {
    if (installedHooks.swapNoteIndexes != nullptr) installedHooks.swapNoteIndexes(fepId, a, b);
}

ScriptIndexNoticeHooks SetScriptIndexNoticeHooks(ScriptIndexNoticeHooks hooks) {
    const ScriptIndexNoticeHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}
