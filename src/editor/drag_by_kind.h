// Starting a pointer drag of one of the GUI's kinds (scroll bars, side panels, the FepList drop area,
// the waveform editor): each kind sets its drag action and records the pointer as its origin. Relies
// on editor/drag_action.h, platform/window_changes.h (the pointer, the main window's frame) and
// platform/main_window_slots.h. Main thread.
#pragma once

#include <cstdint>

// Starts a drag of kind (0..16): the drag action becomes the kind's, a skipped commit is forgotten and
// the pointer is recorded where the kind needs it (kinds 0 and 1 ask for a redraw instead). Kinds 3,
// 6 to 9, 11 to 14 and those above 16 do nothing.
// The drag runs with the editor's callbacks, EditorDragMove and EndDragAction (SetDragHandlers).
void BeginEditorDragByKind(uint32_t kind);
