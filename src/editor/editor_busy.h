// Whether the editor is in the middle of a pointer gesture, so background work that would replace the
// document (the Fepper merge) waits. Relies on storage/fep_list.h (CurrentFep), editor/drag/drag_action.h and
// platform/mouse_tracking.h. Main thread.
#pragma once

// False without a current Fep; true while a drag action is set or the pointer is pressed in the
// editor; else whether the pointer is being tracked through a drag.
bool EditorIsBusy();
