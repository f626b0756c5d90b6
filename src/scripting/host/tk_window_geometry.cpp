// Geometry conversions of the scripts' Tk windows (see tk_window_geometry.h).
#include "scripting/host/tk_window_geometry.h"

#include <string>

namespace {

// The inset applies to the left, right and top edges; the bottom edge has none, which both
// conversions below must agree on.
constexpr int32_t kFrameInset = 8;
constexpr int32_t kTitleBarHeight = 22;
constexpr int32_t kMenuBarHeight = 22;

int32_t Inset(TkWindowPlacement placement) { return placement.isDocked ? 0 : kFrameInset; }
int32_t Title(TkWindowPlacement placement) { return placement.isDocked ? 0 : kTitleBarHeight; }
// Only a docked window under a full-screen main window is shifted by the menu bar.
int32_t Menu(TkWindowPlacement placement) {
    return placement.isDocked && placement.isMainFullScreen ? kMenuBarHeight : 0;
}

}  // namespace

// Undocked, 200 x 100 at (50, 60) gives left 42, top 52, right 258 and bottom 182.
Rect32 TkGeometryToFrame(int32_t width, int32_t height, int32_t left, int32_t top, TkWindowPlacement placement) {
    const int32_t inset = Inset(placement);
    const int32_t menu = Menu(placement);
    Rect32 frame;
    frame.left = left - inset;
    frame.top = top - inset + menu;
    frame.bottom = top + height + Title(placement) + menu;
    frame.right = left + width + inset;
    return frame;
}

std::string FrameToTkGeometry(const Rect32& frame, TkWindowPlacement placement) {
    const int32_t inset = Inset(placement);
    const int32_t width = frame.right - frame.left - 2 * inset;
    // The inverse of TkGeometryToFrame: 182 - (52 + 8) - 22 is 100 again. One inset is taken off,
    // not two as for the width.
    const int32_t height = frame.bottom - (frame.top + inset) - Title(placement);
    const int32_t left = frame.left + inset;
    const int32_t top = frame.top + inset - Menu(placement);
    // The plus sign stays before a negative number: "+-8" lies beyond the left edge, while "-8"
    // would count from the right.
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" +
           std::to_string(top);
}

std::string MoveToTkGeometry(int32_t left, int32_t top, TkWindowPlacement placement) {
    return "+" + std::to_string(left + Inset(placement)) + "+" +
           std::to_string(top + Inset(placement) - Menu(placement));
}
