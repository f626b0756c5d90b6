// The title-bar layout and the FepScript strip (see title_bar.h). Main thread.
#include "editor/title_bar.h"

#include <algorithm>
#include <iterator>

#include "editor/view/pitch_axis_layout.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_scroll_range.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"
#include "gui/toolkit/script_dock_strip.h"

uint32_t TitleBarShown = 1;

namespace {

// The upper ruler band (the loop section) and the bar ruler band above the pitch area.
constexpr int32_t kRulerBandsHeight = 42;

}  // namespace

void TitleBarLayout() {
    if (TitleBarShown == 0) return;
    ViewUpdateScrollRange();
    ViewTopMargin = kMenuBarBottom + static_cast<int32_t>(DockAreaHeight) + kRulerBandsHeight;
}

bool TitleBarHover(int32_t /*x*/, int32_t /*y*/, int32_t phase) {
    if (phase != 3) return false;
    if (TitleBarShown == 0) return true;
    // The window manager draws the title bar: the view has no title-bar rectangles of its own to test.
    ViewHover.titleBar = 0;
    std::fill(std::begin(ViewHover.titleAreas), std::end(ViewHover.titleAreas), uint8_t{0});
    return false;
}

void ScriptStripRect(Rect32* rect, bool client) {
    if (rect == nullptr) return;
    if (client) {
        GetClientRect(kEditingViewHandle, rect);
    } else {
        GetWindowRect(MainWindowSlots[kMainWindowSlot], rect);
    }
    rect->top += kMenuBarBottom;
    rect->bottom = rect->top + static_cast<int32_t>(DockAreaHeight);
}
