// The geometry of the scripts' Tk windows as the rest of the application sees it: Tk's geometry
// string ("WxH+X+Y", the inner area) against a screen rectangle that includes the frame (an 8-point
// inset and a 22-point title bar for a free window; none for a window docked beside the main window,
// which moves down by the 22-point menu bar while the main window is in full screen). Pure
// conversions; any thread.
#pragma once

#include <string>

#include "platform/rectangles.h"

// What the conversions need to know of the window and the main window.
struct TkWindowPlacement {
    bool isDocked;               // the window is docked beside the main window (flag 32)
    bool isMainFullScreen;       // the main application window is in full screen
};

// The screen rectangle of a window whose Tk geometry is width x height at (left, top).
Rect32 TkGeometryToFrame(int32_t width, int32_t height, int32_t left, int32_t top, TkWindowPlacement placement);
// The Tk geometry string "%dx%d+%d+%d" that puts the window's frame at frame.
std::string FrameToTkGeometry(const Rect32& frame, TkWindowPlacement placement);
// The Tk geometry string "+%d+%d" that moves the frame's top left corner to (left, top).
std::string MoveToTkGeometry(int32_t left, int32_t top, TkWindowPlacement placement);
