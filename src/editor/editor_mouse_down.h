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
// Interim: the editor's press, drag and selection handling are not built yet; only the mouse-down hook
// is called.
void EditorOnMouseDown(const EditorMouseEvent* event, int32_t mode);

// Called by EditorOnMouseDown with its arguments.
using EditorMouseDownHook = void (*)(const EditorMouseEvent* event, int32_t mode);

// Installs the hook EditorOnMouseDown calls (null: none, the default) and returns the one it replaces.
// Main thread.
EditorMouseDownHook SetEditorMouseDownHook(EditorMouseDownHook hook);
