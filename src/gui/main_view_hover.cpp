// The main view's pointer-move and exit handlers (see main_view_hover.h). Main thread only.
#include "gui/main_view_hover.h"

#include "document/view_ranges.h"
#include "editor/editor_mouse_down.h"
#include "editor/pointer_hover.h"
#include "gui/in_window_menus.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu.h"
#include "gui/side_panel_pointer.h"

void EditorOnMouseMove(int32_t /*view*/, int32_t x, int32_t y, int32_t /*fromPress*/, int32_t windowType,
                       int32_t contextPress) {
    if (HandDragActive != 0) return;
    // The modifier-change event reports the pointer's row negated; no row of the view lies above its top.
    if (y < 0) y = -y;
    // The popup window's moves highlight its rows; an open popup holds the main view's hover still.
    if (windowType == kPopupWindowKind) {
        if (PopupMenuPointerMoved(x, y, windowType)) RequestPopupRedraw();
        return;
    }
    if (IsPopupMenuOpen() && windowType == kMainViewKind && contextPress == 0) return;
    // The menu bar's drop-down list moves in menu window 0; over the bar the editor's hover is cleared.
    if (windowType == kMenuBarWindowKind) {
        if (DropDownPointerMove(x, y, windowType)) RequestMenuBarRedraw();
        return;
    }
    const bool mainView = windowType == kMainViewKind;
    if (mainView && HoverTestsDrag()) {
        const int32_t barX = static_cast<int32_t>(static_cast<float>(x) - ViewScrollX);
        if (MenuBarPointerMove(barX, y, ClearMenuBarHover(), true, windowType)) {
            ClearNoteHover();
            return;
        }
    }
    if (!EditorPointerMoveBegins(y, windowType)) return;
    // The side panels take the pointer first; the editor's hover is cleared beneath them.
    if (mainView && PanelsOnMouseMove(static_cast<int32_t>(static_cast<float>(x) - ViewScrollX), y)) {
        ClearNoteHover();
        return;
    }
    EditorPointerMoveEnds(x, y, windowType);
}

void EditorOnMouseExited() {
    EditorPointerLeaves();
    PanelsOnMouseExited();
}
