// The FepList loop drop area (see loop_drop_area.h). Main thread.
#include "editor/loop_drop_area.h"

#include "gui/toolkit/lower_band.h"
#include "platform/main_window_slots.h"
#include "platform/rectangles.h"
#include "platform/window_changes.h"

Rect32 LoopDropAreaRect = {0, 0, 0, 0};
LoopDropState LoopDropArea = {-1, -1, 0, 0};

namespace {

constexpr int32_t kAboveLowerBand = 3;
constexpr LoopDropState kAtRest = {-1, -1, 0, 0};

}  // namespace

bool LayoutLoopDropArea() {
    Rect32 client{};
    GetClientRect(kEditingViewHandle, &client);
    // The lower band is laid out first, because the line is measured from its top.
    LayoutLowerBand();
    const int32_t line = LowerBandRect.top - kAboveLowerBand;
    // The order is top, left, bottom, right; the same line for top and bottom gives the zero
    // height.
    LoopDropAreaRect = Rect32{line, client.left, line, client.right};
    return true;
}

bool LoopDropAreaHover(int32_t x, int32_t y) {
    LoopDropArea = kAtRest;
    LoopDropArea.pointerOver = PtInRectXY(x, y, LoopDropAreaRect) ? 1 : 0;
    return LoopDropArea.pointerOver != 0;
}

bool LoopDropAreaDrop() {
    // Relies on the state the last LoopDropAreaHover left; the pointer is not tested again here.
    if (LoopDropArea.pointerOver == 0) return false;
    LoopDropArea = kAtRest;
    return true;
}
