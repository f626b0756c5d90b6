// The toolbar's side of the FepScripts' toolbar menus: the byte that tells the toolbar to rebuild them
// and the selection of one item of a script's menu. Relies on the scripts' menu records
// (scripting/host/fep_script_store.h). Main thread.
#pragma once

#include <cstdint>

struct QDFepScript;

// Set whenever a script's toolbar menu is replaced or removed; the toolbar rebuilds the menus when it
// finds it set and clears it.
extern uint8_t ToolbarMenusChanged;

// Selects item index (0-based) of the toolbar menu menuId (1, a script's one menu) of script: false when
// the toolbar holds no menu of that script or index is not below its item count.
// Interim: the toolbar keeps no menus of its own yet; it holds every script menu with a handler.
bool SelectToolbarMenuItem(QDFepScript* script, int32_t menuId, uint32_t index);
