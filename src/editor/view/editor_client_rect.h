// The editing area's rectangle: the part of the main view inside the docked panels, moved right by the
// keyboard strip. Relies on the platform's stored view bounds, gui/panel_layout.h for the panels and
// MainAreaLeft (the note area's left edge past the strip, editor/view/view_pointer_state.h). Main thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// Fills *rect with the editing area (points, {top, left, bottom, right}); flag is 1 from every caller.
void EditorClientRect(Rect32* rect, int32_t flag);
