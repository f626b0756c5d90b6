// The mouse cursor of the editing view, chosen from the furniture under the pointer, the drag in
// progress, the edit mode, the hovered note or group and the FepScript in control of the view, and
// shown from the editing view's cursor table (gui/toolkit/gui_cursors.h). Main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/cursor_rows.h"

// ChooseMouseCursor's answers besides a row of the cursor table.
constexpr int32_t kCursorArrowChoice = -1;  // the system arrow
constexpr int32_t kCursorKeepChoice = -2;   // the cursor is left as it is

// The cursor for the hover state as it stands: the first matching rule wins.
int32_t ChooseMouseCursor();

// Shows ChooseMouseCursor's cursor (the high-resolution table's at a backing scale of 1.5 or more).
void UpdateMouseCursor();
