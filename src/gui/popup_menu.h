// The single open popup menu: opening (prepare the type's table, measure it, place it beside the point and
// show menu window 2 over it), the row layout, the fade-in, the pointer tracking that highlights a row and
// column, and closing. Changes the open menu's state (gui/toolkit/popup_menu_state.h) under
// PopupMenuMutex. The layout holds the documents lock; hiding the window takes it too. Main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/popup_menu_state.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "platform/rectangles.h"

// Opens a menu of type at x, y (main-view points; both -1: at the pointer) with the opener's context
// values. Closes the menu-bar menus and any open popup first; a type without a table, or a Fep or FepCut
// menu whose context names nothing, opens nothing.
void OpenPopupMenu(uint32_t type, int32_t x, int32_t y, uint64_t context1, uint32_t context2);
// Closes the open popup and hides its window; true when one was open. The tables keep their state.
bool ClosePopupMenu();

// How the layout measures: a column's text in the row's font (an empty text counts width 0 but has the
// height of a space), and the width of a shortcut's displayed form.
struct PopupTextMeasurer {
    void (*measure)(const char16_t* text, uint16_t flags, int32_t* width, int32_t* height);
    int32_t (*shortcutWidth)(const char16_t* displayed);
};
// Writes every row's rect and rect2 from the measurer (points relative to the menu's top-left).
void LayoutPopupRows(PopupMenuItem* items, const PopupTextMeasurer& measurer);
// LayoutPopupRows with the menu window's fonts, holding the documents lock.
void LayoutPopupMenu(PopupMenuItem* items);
// The same for the table of a type; nothing for a type without one.
void LayoutPopupMenuOfType(uint32_t type);

// The menu's size from its laid-out rows: {0, 0, largest bottom + 8, largest rect2 right + 16}.
Rect32 PopupMenuExtent(const PopupMenuItem* items);
// Where a menu of extent size opens for the point x, y (pointer x - 16 when opened at the pointer):
// right of the point unless it would pass viewRight, below it unless it would pass scrollBarTop (the top
// of the editing view's horizontal scroll bar). The editing view's menu (type 18) opens at the point.
Rect32 PlacePopupMenu(uint32_t type, int32_t x, int32_t y, const Rect32& size, int32_t viewRight,
                      int32_t scrollBarTop);

// The popup window's pointer move (x, y in its own points); only window kind 2 is handled. Answers false
// for another kind or with no popup open.
bool PopupMenuPointerMoved(int32_t x, int32_t y, int32_t windowKind);

// The fade-in opacity 0..255 for elapsed hundredths of a second since opening, and for now.
uint8_t PopupFadeAlphaAfter(int32_t elapsed100ths);
uint8_t PopupMenuFadeAlpha();

// Marks the popup window's view for drawing (a highlight changed).
void RequestPopupRedraw();

// Whether x, y lies in a row rectangle, shifted by the menu's top-left corner for window kind 3.
bool PtInPopupRect(const Rect32& rect, int32_t x, int32_t y, int32_t windowKind);
