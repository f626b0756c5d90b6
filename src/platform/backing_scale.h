// The main window's backing scale: backing-store pixels per view point, horizontally and vertically.
// Both are 1.0 until the launch handler and the main view set them to the window's scale factor.
// Main thread writes; any thread may read (mouse tracking converts lengths with them).
#pragma once

// Interim: stay 1.0; the GUI toolkit that sets them from the window is not built yet.
extern float BackingScaleX;
extern float BackingScaleY;
