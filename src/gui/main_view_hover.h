// The main view's pointer-move and exit handlers: the popup menu, the menu bar and the side panels take
// the pointer first, and what they leave goes to the editor's hover (editor/pointer_hover.h). The main
// view calls them for its moves, drags, modifier changes and exit (gui/main_opengl_view.h), the press
// handler before a press (gui/main_view_press.h), and the application when a document change asks for
// the pointer's status again. Main thread.
#pragma once

#include <cstdint>

// The pointer-move handler of the main view (windowType 3) and the menu windows: x is the pointer's
// content x (view x plus ViewScrollX in the main view), y its row from the view's top (negated by the
// modifier-change event); fromPress is 1 when the press handler calls it first; contextPress the context
// bit of a press. Nothing while the pointing-hand drag runs. The popup window's moves highlight its rows
// and an open popup holds the main view still (a context press goes on); menu window 0's moves go to the
// menu bar's drop-down; over the menu bar or a side panel the editor's hover is cleared. The rest is
// the editor's: the time, pitch, note and edges under the pointer and the status readout. Takes
// DocumentsMutex and EditMutex (waiting without time-out) and releases both before it returns.
void EditorOnMouseMove(int32_t view, int32_t x, int32_t y, int32_t fromPress, int32_t windowType,
                       int32_t contextPress);

// The main view's exit event: the editor's part (editor/pointer_hover.h), then no side panel stays
// hovered.
void EditorOnMouseExited();
