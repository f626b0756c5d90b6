// The main view's press handler: a press of a mouse button, or a press that has just become a drag, goes
// through the editor's press rules (editor/editor_mouse_down.h) and, over the notes, is first offered to
// the FepScript bindings. The main view calls it for every press (gui/main_opengl_view.h); the shell's
// mouse tracking calls it again with a drag-start kind. Main thread.
#pragma once

#include <cstdint>

#include "editor/editor_mouse_down.h"

// Handles a press (or a drag start) in the view of viewKind, inside the view's command bracket: the
// editor's first part of the press, in the main view the hover at the press point
// (gui/main_view_hover.h), the editor's part that lets an open popup menu take it, the view's furniture
// (gui/view_furniture_click.h), the editor's border areas, the FepScript bindings when they are offered
// it (a press a binding takes changes nothing more, and neither does the double click after it), then
// the editor's rules.
void EditorOnMouseDown(const PressRecord* record, int32_t viewKind);
