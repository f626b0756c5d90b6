// Notices to the live script objects about moved note and bar indexes (see script_index_notices.h):
// each passes its arguments to the installed handler; a notice while none is installed stops the
// program. Main thread.
#include "document/script_index_notices.h"
#include "platform/required_hook.h"

namespace {

ScriptIndexNoticeHooks installedHooks = {};

}  // namespace

void ScriptShiftBarIndices(uint32_t fepId, uint32_t position, int32_t count) {
    RequiredHook(installedHooks.barsShifted, "ScriptIndexNoticeHooks.barsShifted")(fepId, position, count);
}

void ScriptFepBarsMoved(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count) {
    RequiredHook(installedHooks.barsMoved, "ScriptIndexNoticeHooks.barsMoved")(fepId, from, to, count);
}

void ScriptFepNotesShifted(uint32_t fepId, uint32_t position, int32_t count) {
    RequiredHook(installedHooks.notesShifted, "ScriptIndexNoticeHooks.notesShifted")(fepId, position, count);
}

void ScriptFepNotesReordered(uint32_t fepId, const uint32_t* oldToNew, uint32_t count) {
    RequiredHook(installedHooks.notesReordered, "ScriptIndexNoticeHooks.notesReordered")(fepId, oldToNew, count);
}

void ScriptFepNotesSwapped(uint32_t fepId, uint32_t a, uint32_t b) {
    RequiredHook(installedHooks.notesSwapped, "ScriptIndexNoticeHooks.notesSwapped")(fepId, a, b);
}

ScriptIndexNoticeHooks SetScriptIndexNoticeHooks(ScriptIndexNoticeHooks hooks) {
    const ScriptIndexNoticeHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}
