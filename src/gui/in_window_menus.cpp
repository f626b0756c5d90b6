// The menu bar's drop-downs as the rest of the program reaches them (see in_window_menus.h).
// Main thread.
#include "gui/in_window_menus.h"

#include "gui/toolkit/gui_context.h"
#include "gui/main_opengl_view.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_window.h"
#include "platform/mutex.h"
#include "platform/window_changes.h"
#include "platform/window_handle.h"
#include "storage/fep_list_locks.h"

// Closing takes two passes: the bar's records are marked closed first, then windows 0 and 1 are
// hidden if shown, each under the documents lock. The answer comes from the records alone, so
// hiding a shown window with no open record still yields false.
bool CloseMenuBarMenus(int32_t /*hide*/) {
    bool wasOpen = false;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        MenuBarMenu& menu = MenuBarMenus[i];
        // A negative openTime means closed; 0 still counts as open.
        if (menu.openTime < 0) continue;
        menu.openTime = -1;
        menu.openedByPointer = 0;
        wasOpen = true;
    }
    for (int32_t window = 0; window < 2; ++window) {
        SDL_Window* menuWindow = MenuWindowOf(window);
        if (menuWindow == nullptr || (SDL_GetWindowFlags(menuWindow) & SDL_WINDOW_SHOWN) == 0) continue;
        LockDocuments(kWaitForever);
        ShowWindow(WindowHandleFromSDL(menuWindow), 0);
        UnlockDocuments();
    }
    return wasOpen;
}

bool MenuCoversRect(const Rect32& /*rect*/) { return false; }

void RequestMenuBarRedraw() {
    for (int32_t window = 0; window < 2; ++window) {
        // An index without a record or without a window is skipped.
        const GuiContext* record = GuiContextRecord(window);
        if (record != nullptr && record->window != nullptr) record->window->openGLView()->setNeedsDisplay();
    }
}
