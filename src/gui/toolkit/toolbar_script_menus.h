// The byte that tells the menu bar to rebuild the FepScripts' toolbar menus (SyncScriptMenus,
// gui/menu_bar_model.h, on the view timer's next tick). Main thread.
#pragma once

#include <cstdint>

// Set whenever a script's toolbar menu is replaced or removed; the toolbar rebuilds the menus when it
// finds it set and clears it.
extern uint8_t ToolbarMenusChanged;

