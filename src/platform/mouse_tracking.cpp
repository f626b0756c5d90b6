// Mouse tracking in the main view (see mouse_tracking.h). Relies on platform/clocks.h for the press
// time, platform/key_state.h for the Option key, platform/backing_scale.h for the scale, and on the
// editor's hooks for the drag's start and end. Main thread; MouseStateMutex around the end of a drag.
#include "platform/mouse_tracking.h"

#include <cstdlib>

#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/required_hook.h"

MouseTrackingState MouseTracking = {0, false, false, 0, 0, 0, 0};
MutexHandle MouseStateMutex = nullptr;

namespace {

// Half the side of the box around the press point, in view points.
constexpr int32_t kDragDistancePoints = 4;
// Hundredths of a second after which any move starts a drag.
constexpr uint32_t kDragDelay100ths = 20;

// Set at start-up and read on the main thread only.
MouseTrackingHooks installedHooks = {nullptr, nullptr, nullptr};

int32_t ToBacking(float scale, int32_t points) {
    return static_cast<int32_t>(scale * static_cast<float>(points) + 0.5f);
}

}  // namespace

void CreateMouseStateMutex() {
    if (MouseStateMutex == nullptr) {
        CreateRecursiveMutex(&MouseStateMutex);
    }
}

void BeginMouseTracking(WindowHandle view, int32_t x, int32_t y, int32_t pressKind) {
    MouseTracking.trackedView = view;
    MouseTracking.pressX = x;
    MouseTracking.pressY = y;
    MouseTracking.pressTime100ths = GetTime100ths();
    MouseTracking.pressKind = pressKind;
    MouseTracking.isPressed = true;
    MouseTracking.isDragging = false;
}

bool MoveStartsDrag(int64_t dx, int64_t dy, uint32_t elapsed100ths) {
    const int64_t distanceX = std::llabs(dx);
    const int64_t distanceY = std::llabs(dy);
    const bool insideBox = distanceX < ToBackingX(kDragDistancePoints) && distanceY < ToBackingY(kDragDistancePoints);
    return !insideBox || elapsed100ths >= kDragDelay100ths;
}

int32_t TrackMouseDrag(WindowHandle view, int32_t x, int32_t y, uint32_t modifiers) {
    if (view != MouseTracking.trackedView) {
        MouseTracking.isPressed = false;
        MouseTracking.isDragging = false;
        return 0;
    }
    if (MouseTracking.isDragging && MouseTracking.isPressed) {
        RequiredHook(installedHooks.dragMoved, "MouseTrackingHooks.dragMoved")();
        return 0;
    }
    if (!MouseTracking.isPressed) {
        return 0;
    }
    // The clock keeps 31 bits; the difference taken in 31 bits stays right across its wrap.
    const uint32_t elapsed = (GetTime100ths() - MouseTracking.pressTime100ths) & 0x7FFFFFFFu;
    const int64_t dx = static_cast<int64_t>(x) - MouseTracking.pressX;
    const int64_t dy = static_cast<int64_t>(y) - MouseTracking.pressY;
    if (!MoveStartsDrag(dx, dy, elapsed)) {
        return 0;
    }
    MouseTracking.isDragging = true;
    const int32_t negatedY = static_cast<int32_t>(0u - static_cast<uint32_t>(MouseTracking.pressY));
    const uint32_t buttonState = IsKeyDown(kVirtualKeyOption, false) != 0 ? 16u : 64u;
    RequiredHook(installedHooks.dragStarted, "MouseTrackingHooks.dragStarted")(MouseTracking.pressX, negatedY, buttonState, view, modifiers);
    return 1;
}

void EndMouseTracking() {
    if (MouseTracking.isDragging) {
        MutexGuard hold(&MouseStateMutex);
        MouseTracking.isPressed = false;
        MouseTracking.isDragging = false;
    } else {
        MouseTracking.isPressed = false;
        MouseTracking.isDragging = false;
    }
    RequiredHook(installedHooks.trackingEnded, "MouseTrackingHooks.trackingEnded")();
}

MouseTrackingHooks SetMouseTrackingHooks(MouseTrackingHooks hooks) {
    const MouseTrackingHooks previous = installedHooks;
    installedHooks = hooks;
    return previous;
}

void ResetMouseTracking() {
    MouseTracking.isPressed = false;
    MouseTracking.isDragging = false;
}

int32_t ToBackingX(int32_t points) {
    return ToBacking(BackingScaleX, points);
}

int32_t ToBackingY(int32_t points) {
    return ToBacking(BackingScaleY, points);
}

void BeginBusyCursor() {}

void EndBusyCursor() {}

void AlertHook() {}

void EditorViewHook(WindowHandle /*window*/, double /*value*/) {}
