// The main window's title (see main_window_title.h).
#include "editor/main_window_title.h"

#include "gui/toolkit/main_window_title_text.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

// Hands MainWindowTitle's text to the window in the main slot; a zero handle returns before the
// text is asked for.
void SetMainWindowTitle() {
    const WindowHandle window = MainWindowSlots[kMainWindowSlot];
    if (window == 0) return;
    SetWindowTitle(window, MainWindowTitle());
}
