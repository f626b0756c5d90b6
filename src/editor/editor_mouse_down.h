// The editing view's button-down handler and the mouse event record it takes. Mouse tracking calls it
// in mode 3 when a drag has just started at the press point (platform/mouse_tracking.h).
// Main thread.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

// The fields of a mouse event that the editing view's handler reads.
struct EditorMouseEvent {
    int32_t x;             // view x
    int32_t y;             // the negated view y
    uint32_t buttonState;  // 16 with Option held, otherwise 64
    WindowHandle view;
    uint32_t modifiers;
};

// The handler's mode for a drag that has just started at the press point.
constexpr int32_t kMouseDownDragStarted = 3;

// Handles a button-down in the editing view.
void EditorOnMouseDown(const EditorMouseEvent* event, int32_t mode);

// Interim: the handler only records its calls (count, last event and mode) until the editor view exists.
extern int EditorOnMouseDownCallCount;
extern EditorMouseEvent EditorOnMouseDownLastEvent;
extern int32_t EditorOnMouseDownLastMode;
