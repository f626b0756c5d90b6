// The in-view menu bar's records and the pointer's presence over the bar (see menu_bar_records.h).
// Main thread only.
#include "gui/toolkit/menu_bar_records.h"

MenuBarMenu MenuBarMenus[kMenuBarRecordLimit];
uint32_t MenuBarCount = 0;
ScriptMenuEntry ScriptMenuEntries[kScriptMenuLimit];
uint32_t ScriptMenuCount = 0;
uint32_t MenuBarHoverStart = 0;
uint8_t PointerOverMenuBar = 0;

bool AnyMenuBarMenuOpen(bool mustBeEnabled) {
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        if (menu.openTime >= 0 && (!mustBeEnabled || menu.enabled != 0)) return true;
    }
    return false;
}
