// The single popup menu's state (see popup_menu_state.h). Main thread only.
#include "gui/toolkit/popup_menu_state.h"

PopupMenuState PopupState = {0, {0, 0, 0, 0}, 0, -1, -1, -1, 0, 0, 0, nullptr};
PopupPointer LastPopupPointer = {-1, -1};
float PopupMenuTime = 0.0f;
MutexHandle PopupMenuMutex = nullptr;

bool IsPopupMenuOpen() { return PopupState.menuType != 0; }
