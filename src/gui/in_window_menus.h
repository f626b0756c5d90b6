// The menu bar's drop-downs as the rest of the program reaches them: closing them (about 20 places do:
// popup menus opening, playback starting, key handling, presses in the editor), the question the rulers
// and panels ask before drawing, and the redraw of the menu windows that show them. Whether one is open
// is AnyMenuBarMenuOpen (gui/toolkit/menu_bar_records.h). Main thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// Closes every open drop-down of the menu bar and hides menu windows 0 and 1 (under the documents
// lock). Returns whether a drop-down was open. hide: callers pass 0 or 1; the windows are hidden
// either way, since a shown window over a closed drop-down would keep catching the pointer.
bool CloseMenuBarMenus(int32_t hide);

// Whether an open menu covers rect: never (the drop-downs draw in their own window).
bool MenuCoversRect(const Rect32& rect);

// Marks the views of menu windows 0 and 1 for drawing.
void RequestMenuBarRedraw();
