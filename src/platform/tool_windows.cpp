// Tool-window placement (see tool_windows.h). Relies on platform/window_changes.h for the stored frame
// and bounds and platform/window_calls.h to move and size the window. Arithmetic runs in 64 bits, so
// offsets and sizes read from a hand-edited settings file cannot overflow.
#include "platform/tool_windows.h"

#include <algorithm>

#include "platform/window_calls.h"
#include "platform/window_changes.h"

int32_t PlacementSkipCount = 0;

namespace {

// Space between a tool window's frame and the main view's edge.
constexpr int64_t kFrameGap = 6;
// Height of a tool window's title bar above its frame's top.
constexpr int64_t kTitleBarHeight = 16;

bool IsRightCorner(uint8_t corner) {
    return corner == kAnchorTopRight || corner == kAnchorBottomRight;
}

bool IsBottomCorner(uint8_t corner) {
    return corner == kAnchorBottomLeft || corner == kAnchorBottomRight;
}

}  // namespace

void PlaceToolWindow(ToolWindowPlacement* placement) {
    if (PlacementSkipCount != 0) {
        --PlacementSkipCount;
        return;
    }
    Rect32 reference;
    Rect32 tool;
    GetClientRect(0, &reference);
    GetWindowRect(placement->window, &tool);
    const bool isLeft = (tool.left + tool.right) / 2 < (reference.left + reference.right) / 2;
    const bool isLower = (tool.top + tool.bottom) / 2 >= (reference.top + reference.bottom) / 2;
    // The stored rectangles hold 16-bit values, so these differences always fit in 32 bits.
    const auto xLeft = static_cast<int32_t>(tool.left - reference.left);
    const auto xRight = static_cast<int32_t>(tool.right - reference.right + kFrameGap);
    const auto yTop = static_cast<int32_t>(tool.top - kTitleBarHeight - reference.top);
    const auto yBottom = static_cast<int32_t>(tool.bottom + kFrameGap - reference.bottom);
    placement->anchorCorner = static_cast<uint8_t>((isLeft ? 0 : 1) + (isLower ? 2 : 0));
    placement->xOffset = isLeft ? xLeft : xRight;
    placement->yOffset = isLower ? yBottom : yTop;
}

void ApplyToolWindowPlacement(ToolWindowPlacement* placement) {
    Rect32 reference;
    GetClientRect(0, &reference);
    const int64_t width = placement->width;
    const int64_t height = placement->height;
    const int64_t refTop = reference.top;
    const int64_t refLeft = reference.left;
    const int64_t refBottom = reference.bottom;
    const int64_t refRight = reference.right;
    int64_t x = placement->xOffset;
    int64_t y = placement->yOffset;
    int64_t left = 0;
    int64_t top = 0;

    if (!IsRightCorner(placement->anchorCorner)) {
        x = std::max<int64_t>(x, 0);
        if (refLeft + width + x >= refRight) {
            x = refRight - refLeft - width - 1;
        }
        left = refLeft + x;
    } else {
        x = std::max<int64_t>(x, width + refLeft - refRight + kFrameGap);
        x = std::min<int64_t>(x, -1);
        left = refRight - width - kFrameGap + x;
    }

    if (!IsBottomCorner(placement->anchorCorner)) {
        if (refTop + height + y >= refBottom) {
            y = refBottom - refTop - height - 1;
        }
        if (y < kToolWindowTopMargin) {
            y = kToolWindowTopMargin;
        }
        top = refTop + y;
    } else {
        y = std::min<int64_t>(y, -1);
        top = refBottom - height + y - kFrameGap;
        if (top < refTop + kToolWindowTopMargin) {
            top = refTop + kToolWindowTopMargin;
            y = height + refTop + kToolWindowTopMargin - refBottom + kFrameGap;
        }
    }

    placement->xOffset = static_cast<int32_t>(x);
    placement->yOffset = static_cast<int32_t>(y);
    SetWindowPosition(placement->window, 0, static_cast<int32_t>(left), static_cast<int32_t>(top), 0, 0,
                      kWindowPositionMoveOnly);
}

void SetToolWindowSize(ToolWindowPlacement* placement, uint32_t width, uint32_t height) {
    placement->width = width;
    placement->height = height;
    PlacementSkipCount = 2;
    ApplyToolWindowPlacement(placement);
    SetWindowPosition(placement->window, 0, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                      kWindowPositionSizeOnly);
}
