// The toolbar's side of the FepScripts' toolbar menus (see toolbar_script_menus.h). Main thread.
#include "gui/toolbar_script_menus.h"

#include "scripting/host/fep_script_store.h"

uint8_t ToolbarMenusChanged = 0;

bool SelectToolbarMenuItem(QDFepScript* script, int32_t menuId, uint32_t index) {
    if (script == nullptr || menuId != 1 || script->toolbarHandler == nullptr) return false;
    return index < script->toolbarItemCount;
}
