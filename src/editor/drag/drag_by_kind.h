// Starting a pointer drag of one of the GUI's kinds (scroll bars, side panels, the FepList drop area,
// the waveform editor): each kind sets its drag action and records the pointer as its origin. Relies
// on editor/drag/drag_action.h, platform/window_changes.h (the pointer, the main window's frame) and
// platform/main_window_slots.h. Main thread.
#pragma once

#include <cstdint>

// Starts a drag of kind (0..16): the drag action becomes the kind's, a skipped commit is forgotten and
// the pointer is recorded where the kind needs it (kinds 0 and 1 ask for a redraw instead). Kinds 3,
// 6 to 9, 11 to 14 and those above 16 do nothing.
// The drag runs with the editor's callbacks, EditorDragMove and EndDragAction (SetDragHandlers).
void BeginEditorDragByKind(uint32_t kind);

// Carries the selected notes along with the pointer, which is at (x, y) in the view's points, as a note
// move that the button's release ends: the move's snapshots are taken (the caller has stored the undo
// step), the drag action becomes the note move and the editor's callbacks are installed. False, changing
// nothing, when no note is selected or another drag keeps the snapshots from being taken.
bool BeginNoteDragAt(int32_t x, int32_t y);
