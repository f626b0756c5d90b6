// The Vexmoor FepScript's tool menu (see vexmoor_tool_menu.h). Main thread.
#include "scripting/host/vexmoor_tool_menu.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gui/toolkit/menu_bar_records.h"
#include "scripting/host/fep_script_store.h"

// Finds the running tool by its script name and turns its menu's current item into a pending
// choice for the script.
bool IsVexmoorScript(const QDFepScript& script) {
    const char16_t* vexmoor = u"vexmoor";
    size_t i = 0;
    for (; vexmoor[i] != 0; ++i) {
        char16_t c = script.name[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != vexmoor[i]) return false;
    }
    return script.name[i] == 0;
}

void SyncVexmoorToolMenu() {
    for (uint32_t i = 0; i < ScriptMenuCount; ++i) {
        QDFepScript* script = FindFepScriptById(static_cast<int32_t>(ScriptMenuEntries[i].scriptId));
        if (script == nullptr || script->state != kFepScriptRunning || !IsVexmoorScript(*script)) continue;
        const MenuBarMenu& menu = MenuBarMenus[i];
        // An index past the end falls back to the last item; an empty menu gives command 0.
        const uint32_t item = std::min(menu.currentItem, menu.itemCount > 0 ? menu.itemCount - 1 : 0);
        const uint32_t command = menu.itemCount > 0 ? menu.items[item].command : 0;
        // Raising the command to the base before subtracting stops the unsigned result from
        // wrapping: 10003 gives 3, and 0 gives 0.
        script->toolbarPendingChoice =
            static_cast<int32_t>(std::max(command, kScriptMenuCommandBase) - kScriptMenuCommandBase);
        return;
    }
}
