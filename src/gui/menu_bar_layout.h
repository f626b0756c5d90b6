// Where the menu bar and the view's strips lie: the bar across the top of the main view, the bottom
// strip, the progress bar and the slider label width (LayoutViewStrips), and every menu-bar record's
// button and drop-down rectangles with their rows (LayoutMenuBar). Owns those rectangles; the bar's fixed
// geometry is gui/toolkit/menu_bar_geometry.h. The layout takes the documents lock; main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/menu_bar_geometry.h"
#include "platform/rectangles.h"

struct MenuBarMenu;

// The bar: {top offset, client left, top offset + 26, client right}.
extern Rect32 MenuBarRect;
// The editor's bottom strip: {client bottom - BottomStripHeight, client left, client bottom + 3, right}.
extern Rect32 BottomStripRect;
// The bottom strip's height; 40 initially.
extern int32_t BottomStripHeight;
// 280 x 10 centred on the client's middle height and the editing area's middle.
extern Rect32 ProgressBarRect;
// The width reserved for a slider's value label: "100% R" in FontRegular plus 4.
extern int32_t SliderLabelWidth;

// Lays the four out from the main view's client rectangle under the documents lock; answers true.
bool LayoutViewStrips();

// How the layout measures a text: its width in points for a menu kind (MenuTextWidth's rule).
using MenuMeasureFunction = int32_t (*)(const char16_t* text, int32_t kind);

// The widest of items 0 .. limit - 1 (all with limit 0): text width, plus the shortcut's width + 32
// withShortcuts when it has one, plus 26 when any of them has an icon; answers the largest + 28.
int32_t MenuListWidth(const MenuBarMenu& menu, uint32_t limit, bool withShortcuts, MenuMeasureFunction measure);
int32_t MenuListWidth(const MenuBarMenu& menu, uint32_t limit, bool withShortcuts);

// Height of item i of a drop-down at its rowScale: rows 26, separators (command 1) 10, truncated.
int32_t MenuItemHeight(const MenuBarMenu& menu, uint32_t item);
// Row rectangle of item i (1 onward) of the drop-down; window 0-2: in that menu window's own
// coordinates (the drop-down's top-left at 0, 0), 3: in the main view's.
Rect32 MenuItemRect(const MenuBarMenu& menu, uint32_t item, int32_t window);
// The 24-point icon square of item i's row: top + 2, left = the drop-down's left + 8.
Rect32 MenuItemIconRect(const MenuBarMenu& menu, uint32_t item, int32_t window);
// The button's title rectangle: left + 12 (another 24 when its current item's icon shows), right - 14.
Rect32 MenuButtonTextRect(const MenuBarMenu& menu);

// The layout of every record (recordIndex -1) or refills only fixed control recordIndex besides: the bar
// is bar, the time scroll bar's top scrollBarTop; texts measured by measure. Script menus are refilled
// from their entries with -1. Holds no lock itself.
void LayoutMenuBarRecords(const Rect32& bar, int32_t scrollBarTop, int32_t recordIndex, MenuMeasureFunction measure);

// With resetCurrentOnly: sets currentItem of the records in range (all with -1) to 1 for script menus
// that show their current item, else 0. Otherwise closes the bar's menus and lays the bar out under the
// documents lock from MenuBarRect and the time scroll bar. Answers true.
bool LayoutMenuBar(bool resetCurrentOnly, int32_t recordIndex);
