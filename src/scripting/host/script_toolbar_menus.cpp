// Removing a FepScript's toolbar menu (see script_toolbar_menus.h). Relies on the toolbar's rebuild byte
// (gui/toolkit/toolbar_script_menus.h). Main thread, interpreter lock held when a handler is set.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/script_toolbar_menus.h"

#include "gui/toolkit/toolbar_script_menus.h"
#include "scripting/host/fep_script_store.h"

void ClearScriptToolbarMenu(QDFepScript* script, int32_t /*reserved*/) {
    if (script == nullptr) return;
    script->toolbarItems.clear();
    script->toolbarItems.shrink_to_fit();
    script->toolbarItemCount = 0;
    Py_CLEAR(script->toolbarHandler);
    script->toolbarSelectedIndex = -1;
    script->toolbarMenuChanged = 1;
    ToolbarMenusChanged = 1;
}
