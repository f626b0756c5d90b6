// The furniture above the rulers: whether the view's own title bar is shown (TitleBarShown), the
// top of the pitch area that follows from the menu bar and the strip of docked FepScript windows under
// it (ViewTopMargin), the strip's rectangle, and the title bar's hover. On Linux the window manager
// draws the window's title bar, so the view draws none of its own: its hover takes nothing and a press
// on it starts no window drag. Relies on the drawn menu bar's bottom (kMenuBarBottom), the dock strip's
// height (DockAreaHeight, the FepScript strip's height) and the scroll range. Main thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/menu_bar_geometry.h"
#include "platform/rectangles.h"

// Whether the view lays out a title bar (1 at start; a value below 2 read at start-up becomes 1, 2 and
// 3 are the window-frame variants, which change nothing here).
// The status file keeps no title-bar value, so it is 1 in every session.
extern uint32_t TitleBarShown;

// With the title bar shown: the scroll range is refreshed and the pitch area's unscrolled top
// (ViewTopMargin) becomes the menu bar's bottom + the FepScript strip's height + 42 (the two ruler
// bands). Runs at GL start-up and whenever the docked FepScript windows are laid out anew.
void TitleBarLayout();

// The title bar's hover for a pointer event of phase (3 a pointer move; others take nothing): true at
// once while no title bar is shown; else the title-bar flags of the view's hover are cleared and the
// result is false (the window manager draws the title bar, so the view has none of its own to hover).
bool TitleBarHover(int32_t x, int32_t y, int32_t phase);

// The rectangle of the strip of docked FepScript windows: the main view's bounds (client) or the
// main window's frame, its top moved down by the menu bar, its height the strip's.
void ScriptStripRect(Rect32* rect, bool client);
