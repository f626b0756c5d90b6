// The window queries the editor is written against, over the single main view (handle 3): its view
// port (extent and scroll), the pointer with the view under it, the scroll clamp after a scroll-range
// change and the callbacks of a mouse drag. Other handles have no geometry here. Main thread;
// ClampViewScroll runs from the main queue (the platform's window-layout hook).
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

// Filled by GetViewPort; only these fields are written.
struct ViewPortInfo {
    int32_t extent[4];  // {x0, y0, x1, y1}: {0, -frame height, frame width, 0}
    int32_t scrollX;
    int32_t scrollY;
    uint32_t flags;     // bit 16 is set; the others keep their values
};

// Filled by GetPointerPosition.
struct PointerInfo {
    int32_t x;            // the pointer's last x in view points
    int32_t y;            // minus its last y (the view reports y down from its top)
    WindowHandle window;  // the main view's handle while the pointer is inside the view, else 0
};

// The bit GetViewPort sets in the flags.
constexpr uint32_t kViewPortFlag = 0x10000;
// The allowance for a scroll bar taken off the view's width before clamping.
constexpr int32_t kScrollBarAllowance = 15;

// The main window frame's extent; the main view's scroll for its handle, 0 for others. Returns 0.
int32_t GetViewPort(WindowHandle window, ViewPortInfo* info);
// The last pointer position the view reported and whether it lies in the view. Returns 0.
int32_t GetPointerPosition(PointerInfo* info);
// For the main view: ViewScrollMaxX = max(0, range end - (width - 15)) and the horizontal
// scroll, rounded to the nearest integer, is held to it. Other handles: nothing.
void ClampViewScroll(WindowHandle window);

// The callbacks of a drag: whileDragging while the button stays down after the drag began, dragEnded
// once when it is released (then both are cleared). Null clears them.
using ViewDragCallback = void (*)();
void SetDragHandlers(ViewDragCallback whileDragging, ViewDragCallback dragEnded);
// The pointer moved while the drag runs: whileDragging, when set.
void ViewDragMoved();
// The button went up: dragEnded once, when set, and both callbacks cleared.
void ViewDragEnded();
