// The byte that starts the toolbar menus' rebuild (see toolbar_script_menus.h). Main thread.
#include "gui/toolkit/toolbar_script_menus.h"

uint8_t ToolbarMenusChanged = 0;
