// The running layout of the strip across the top of the main window where FepScripts dock their windows:
// where the next docked window goes and the height the strip takes below the view's header. The script
// windows' placement writes it; the editing view, the panels' layout and the frame leave that much room
// and read it at frame time. Main thread.
#pragma once

#include <cstdint>

// The running layout of the dock strip and the height it takes below the view's header (the editing
// view and the drawing leave this much room).
extern int32_t DockNextLeft;
extern int32_t DockRowTop;
extern uint32_t DockAreaHeight;
