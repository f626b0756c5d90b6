// Whether the editor is in a pointer gesture (see editor_busy.h).
#include "editor/editor_busy.h"

#include "editor/drag/drag_action.h"
#include "platform/mouse_tracking.h"
#include "storage/fep_list.h"

bool EditorIsBusy() {
    if (CurrentFep < 0) return false;
    if (DragAction != 0 || MouseTracking.isPressed) return true;
    return MouseTracking.isDragging;
}
