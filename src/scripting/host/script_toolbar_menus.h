// Removing a FepScript's toolbar menu: its items, their images and its handler. The menu records live in
// the script's QDFepScript (fep_script_store.h); add_toolbar_menu (script_api/) fills them. Main thread;
// the interpreter lock is held whenever a handler is set.
#pragma once

#include <cstdint>

struct QDFepScript;

// Removes the script's toolbar menu: every item's image handle cleared, the items freed, the handler
// released, the selection forgotten; sets the script's menu-changed byte and ToolbarMenusChanged
// (gui/toolkit/toolbar_script_menus.h). reserved: callers pass 0. Nothing for a null script.
void ClearScriptToolbarMenu(QDFepScript* script, int32_t reserved);
