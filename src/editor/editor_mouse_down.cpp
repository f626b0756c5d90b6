// The editing view's button-down handler (see editor_mouse_down.h). Main thread only.
#include "editor/editor_mouse_down.h"

namespace {

EditorMouseDownHook mouseDownHook = nullptr;

}  // namespace

void EditorOnMouseDown(const PressRecord* record, int32_t viewKind) {
    if (mouseDownHook != nullptr) mouseDownHook(record, viewKind);
}

EditorMouseDownHook SetEditorMouseDownHook(EditorMouseDownHook hook) {
    EditorMouseDownHook previous = mouseDownHook;
    mouseDownHook = hook;
    return previous;
}
