// Closing the view's in-window menus (the menu bar's drop-downs, the popup menu) from the code below the
// view level: the editor's presses and keys, playback starting, the script windows. The request is an
// InViewMenusClose change record (document/document_changes.h) that the view level answers by closing
// them; whether they were open is read from their records (gui/toolkit/menu_bar_records.h,
// gui/toolkit/popup_menu_state.h). Main thread.
#pragma once

#include <cstdint>

#include "document/document_changes.h"

// Closes the menus that which names (kCloseMenuBarMenus, kClosePopupMenu or both, document_changes.h);
// answers whether one of them was open.
bool CloseInViewMenus(int32_t which);
