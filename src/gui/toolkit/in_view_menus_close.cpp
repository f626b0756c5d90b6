// The request to close the view's in-window menus (see in_view_menus_close.h). Main thread.
#include "gui/toolkit/in_view_menus_close.h"

#include "gui/toolkit/menu_bar_records.h"
#include "gui/toolkit/popup_menu_state.h"

bool CloseInViewMenus(int32_t which) {
    const bool menuBarOpen = (which & kCloseMenuBarMenus) != 0 && AnyMenuBarMenuOpen(false);
    const bool popupOpen = (which & kClosePopupMenu) != 0 && IsPopupMenuOpen();
    DocumentChangeRecord record;
    record.change = DocumentChange::InViewMenusClose;
    record.value = which;
    AnnounceDocumentChange(record);
    return menuBarOpen || popupOpen;
}
