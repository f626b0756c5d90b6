// The editing view's button-down handler (see editor_mouse_down.h). Until the editor view exists it
// records each call, so the mouse tracking that calls it can be checked.
// Main thread only.
#include "editor/editor_mouse_down.h"

int EditorOnMouseDownCallCount = 0;
EditorMouseEvent EditorOnMouseDownLastEvent = {0, 0, 0, 0, 0};
int32_t EditorOnMouseDownLastMode = 0;

void EditorOnMouseDown(const EditorMouseEvent* event, int32_t mode) {
    // Interim: records the call; the editor's press, drag and selection handling are not built yet.
    ++EditorOnMouseDownCallCount;
    EditorOnMouseDownLastEvent = *event;
    EditorOnMouseDownLastMode = mode;
}
