// View geometry and pointer queries (see view_geometry.h). Relies on the platform's stored window
// frame, view bounds, pointer and scroll range (platform/window_changes.h), the editor's scroll state
// and mouse-down handler, and the main view's pointer flag. Main thread.
#include "editor/view/view_geometry.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/main_view_presence.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

namespace {

// Answers questions about the view's size, scroll and pointer, and holds the pair of callbacks for
// a running view drag. Size, scroll and pointer are reported with the vertical axis turned upward,
// which is why y values and heights are negated. SetDragHandlers installs the callbacks,
// ViewDragMoved calls the first repeatedly, and ViewDragEnded drops both.
ViewDragCallback whileDraggingCallback = nullptr;
ViewDragCallback dragEndedCallback = nullptr;

}  // namespace

int32_t GetViewPort(WindowHandle window, ViewPortInfo* info) {
    info->flags |= kViewPortFlag;
    Rect32 frame{};
    GetWindowRect(window, &frame);
    info->extent[0] = 0;
    // Top minus bottom makes the height negative: a frame from 100 to 700 gives -600.
    info->extent[1] = frame.top - frame.bottom;
    info->extent[2] = frame.right - frame.left;
    info->extent[3] = 0;
    info->scrollX = 0;
    info->scrollY = 0;
    if (window == kEditingViewHandle) {
        info->scrollX = static_cast<int32_t>(std::trunc(ViewScrollX));
        info->scrollY = -ViewScrollY;
    }
    return 0;
}

int32_t GetPointerPosition(PointerInfo* info) {
    XYPoint position{};
    GetMouse(&position);
    info->x = position.x;
    info->y = -position.y;
    info->window = PointerInView != 0 ? kEditingViewHandle : 0;
    return 0;
}

void ClampViewScroll(WindowHandle window) {
    if (window != kEditingViewHandle) return;
    // Adding 0.5 before the cast rounds a non-negative scroll to the nearest whole pixel, so 10.6
    // becomes 11.
    int32_t position = static_cast<int32_t>(ViewScrollX + 0.5f);
    Rect32 bounds{};
    GetClientRect(window, &bounds);
    const int32_t width = bounds.right;
    const int32_t rangeEnd = EditingViewScroll.maximum;
    // A range shorter than the view would give a negative maximum; 0 then keeps the view at the
    // start.
    ViewScrollMaxX = std::max(0, rangeEnd - (width - kScrollBarAllowance));
    position = std::min(position, ViewScrollMaxX);
    ViewScrollX = static_cast<float>(position);
}

void SetDragHandlers(ViewDragCallback whileDragging, ViewDragCallback dragEnded) {
    whileDraggingCallback = whileDragging;
    dragEndedCallback = dragEnded;
}

void ViewDragMoved() {
    if (whileDraggingCallback != nullptr) whileDraggingCallback();
}

void ViewDragEnded() {
    const ViewDragCallback ended = dragEndedCallback;
    // Both slots are emptied before the call, so the callback can install handlers for a new drag
    // without having them wiped afterwards.
    whileDraggingCallback = nullptr;
    dragEndedCallback = nullptr;
    if (ended != nullptr) ended();
}
