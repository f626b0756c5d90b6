// The shortcuts of the FepScripts' toolbar menu items: a key that matches an item's shortcut chooses
// that item without the menu bar. Reads and sets the menu bar's records (gui/toolkit/menu_bar_records.h)
// and the scripts' pending choices (fep_script_store.h). Main thread.
#pragma once

#include <cstdint>

struct QDFepScript;

// The script whose toolbar menu item has this shortcut (key code and modifier mask as
// ParseShortcutText reads an item's shortcut text): its pending choice is set, the item becomes current
// and the bar's menus close. Null when no item matches.
QDFepScript* FindScriptMenuShortcut(int32_t key, int32_t modifiers);
