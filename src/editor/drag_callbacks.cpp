// The editor drags' callbacks (see drag_callbacks.h). Main thread.
#include "editor/drag_callbacks.h"

#include "editor/drag_action.h"

void EditorDragMove() {}

void EndDragAction() { DragAction = 0; }

bool BeginNoteDrag(bool /*withUndo*/, bool /*withSnapshots*/) { return DragAction == 0; }
