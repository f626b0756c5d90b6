// The shell's hooks (see shell_hooks.h) and the small functions that adapt the lower layers' hook
// arguments to the shell's, the editor's and the scripting layer's own calls. Relies on
// platform/message_box.h, platform/window_changes.h, platform/mouse_tracking.h and
// platform/shell_operations.h for the hooks, app/range_edit_services.h (the document's range edits),
// app/window_layout.h, editor/editor_mouse_down.h,
// editor/drag_action.h and scripting/script_windows.h for what they call. Main thread.
#include "app/shell_hooks.h"

#include "app/note_command_services.h"
#include "app/range_edit_services.h"
#include "app/track_command_services.h"
#include "app/window_layout.h"
#include "editor/drag_action.h"
#include "editor/editor_mouse_down.h"
#include "platform/message_box.h"
#include "platform/mouse_tracking.h"
#include "platform/shell_operations.h"
#include "platform/window_changes.h"
#include "scripting/script_windows.h"

namespace {

// The shell's information box.
// Interim: no box window yet; the text goes to the error stream.
void ShowShellMessageBox(int32_t /*value*/, const char16_t* text, intptr_t /*extra*/) {
    WriteMessageToErrorStream(text);
}

// A press in the editing view has just become a drag: the editor's button-down handler in drag mode.
void EditorDragStarted(int32_t x, int32_t negatedY, uint32_t buttonState, WindowHandle view,
                       uint32_t modifiers) {
    EditorMouseEvent event;
    event.x = x;
    event.y = negatedY;
    event.buttonState = buttonState;
    event.view = view;
    event.modifiers = modifiers;
    EditorOnMouseDown(&event, kMouseDownDragStarted);
}

// The button went up: the editor's drag is over.
void EditorTrackingEnded() {
    DragAction = 0;
}

// Another application comes to the front: the FepScript windows go out of its way.
void HideScriptWindowsBeforeHandOff() {
    SetScriptWindowsVisible(false, true);
}

}  // namespace

void InstallShellHooks() {
    SetMessageBoxHook(ShowShellMessageBox);
    SetWindowLayoutHook(ArrangeWindowLayout);
    SetMouseTrackingHooks({EditorDragStarted, EditorTrackingEnded});
    SetBeforeHandOffHook(HideScriptWindowsBeforeHandOff);
    InstallRangeEditServices();
    InstallTrackCommandServices();
    InstallNoteCommandServices();
}
