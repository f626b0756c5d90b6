// The editing view's button-down handler (see editor_mouse_down.h). Main thread only.
#include "editor/editor_mouse_down.h"

namespace {

EditorMouseDownHook mouseDownHook = nullptr;

}  // namespace

void EditorOnMouseDown(const EditorMouseEvent* event, int32_t mode) {
    if (mouseDownHook != nullptr) mouseDownHook(event, mode);
}

EditorMouseDownHook SetEditorMouseDownHook(EditorMouseDownHook hook) {
    EditorMouseDownHook previous = mouseDownHook;
    mouseDownHook = hook;
    return previous;
}
