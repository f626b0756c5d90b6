// The in-window menus' outside calls (see in_window_menus.h). Main thread.
#include "gui/in_window_menus.h"

std::vector<GuiEffectMenu> GuiEffectMenus;
int32_t LastEffectMenuIndex = -1;

void RunMenuItem(int32_t /*menu*/, int32_t /*item*/) {}

bool CloseMenuBarMenus(int32_t /*hide*/) { return false; }
