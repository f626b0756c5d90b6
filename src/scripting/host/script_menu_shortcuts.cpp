// The shortcuts of the FepScripts' toolbar menu items (see script_menu_shortcuts.h). Main thread.
#include "scripting/host/script_menu_shortcuts.h"

#include <algorithm>

#include "gui/toolkit/in_view_menus_close.h"
#include "gui/toolkit/menu_bar_records.h"
#include "platform/shortcut_text.h"
#include "scripting/host/fep_script_store.h"

QDFepScript* FindScriptMenuShortcut(int32_t key, int32_t modifiers) {
    if (key == 0) return nullptr;
    // The key goes in the upper 32 bits and the modifiers in the lower: key 65 with mask 2 is
    // 0x4100000002. The casts to unsigned stop a negative modifier value from spreading into the
    // key half.
    const uint64_t wanted = static_cast<uint32_t>(modifiers) | (static_cast<uint64_t>(static_cast<uint32_t>(key)) << 32);
    for (uint32_t position = 0; position < ScriptMenuCount; ++position) {
        const ScriptMenuEntry& entry = ScriptMenuEntries[position];
        QDFepScript* script = FindFepScriptById(static_cast<int32_t>(entry.scriptId));
        if (script == nullptr) continue;
        for (uint32_t i = 0; i < entry.items.size(); ++i) {
            if (entry.items[i].shortcut[0] == 0) continue;
            // Parsed from a copy, so the menu's record keeps its text whatever the parser does to
            // its argument.
            MenuItemTemplate copy = entry.items[i];
            if (ParseShortcutText(copy.shortcut) != wanted) continue;
            // The choice counts from the command base: base + 3 gives 3, and a command below the
            // base gives 0.
            script->toolbarPendingChoice =
                static_cast<int32_t>(std::max(entry.items[i].command, kScriptMenuCommandBase) - kScriptMenuCommandBase);
            MenuBarMenus[position].currentItem = i;
            CloseInViewMenus(kCloseMenuBarMenus);
            return script;
        }
    }
    return nullptr;
}
