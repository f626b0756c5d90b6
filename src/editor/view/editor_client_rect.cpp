// The editing area's rectangle (see editor_client_rect.h). Main thread.
#include "editor/view/editor_client_rect.h"

#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/panel_area.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

void EditorClientRect(Rect32* rect, int32_t /*flag*/) {
    if (rect == nullptr) return;
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    // The note area: inside the panels, from the keyboard strip's right edge.
    Rect32 inside = ViewRectInsidePanels(bounds);
    inside.left = MainAreaLeft(false);
    *rect = inside;
}
