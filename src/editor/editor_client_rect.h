// The editing area's rectangle: the part of the main view inside the docked panels, moved right by the
// keyboard strip. Relies on the platform's stored view bounds and MainAreaLeft. Main thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// Fills *rect with the editing area (points, {top, left, bottom, right}); flag is 1 from every caller.
// Interim: the docked panels are not laid out; the area runs from MainAreaLeft to the view's right edge.
void EditorClientRect(Rect32* rect, int32_t flag);
