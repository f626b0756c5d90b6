// The single popup menu's state as the frame and the pointer read it: which menu is open, where, its
// highlighted row and column, the pointer's last position over it, and the mutex that guards the state,
// the tables while they are prepared and the editing view's array (PopupMenuMutex). Opening, tracking and
// closing the menu is gui/popup_menu.h. Main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/popup_menu_tables.h"
#include "platform/mutex.h"
#include "platform/rectangles.h"

// The open popup menu. Guarded by PopupMenuMutex.
struct PopupMenuState {
    uint32_t menuType;        // open PopupMenuType; 0 none
    Rect32 rect;              // the menu in main-view points
    uint32_t openTime;        // GetTime100ths at opening
    int32_t highlight;        // highlighted row, -1 none
    int32_t highlightColumn;  // 0 or 1, -1 none
    int32_t overEditButton;   // 1 on the highlighted row's edit button; 0 or -1 otherwise
    uint8_t pointerInside;    // 1 from opening and while the pointer is over the menu
    uint64_t context1;        // the opener's first context value
    uint32_t context2;        // the opener's second context value
    PopupMenuItem* items;     // the open menu's rows
};
extern PopupMenuState PopupState;

// The last pointer position over the popup window, in its own points; -1, -1 when none.
struct PopupPointer {
    int32_t x;
    int32_t y;
};
extern PopupPointer LastPopupPointer;
// Seconds: the pointer's time snapped to the grid when the menu opened.
extern float PopupMenuTime;
extern MutexHandle PopupMenuMutex;

// The menu window that shows popup menus.
constexpr int32_t kPopupWindowKind = 2;

// Whether a popup menu is open.
bool IsPopupMenuOpen();
