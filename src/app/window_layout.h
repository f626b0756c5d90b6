// The shell's layout of a main window's content from its stored frame and client rectangle. The window
// calls ask for it through the main queue only (platform/window_changes.h), so it always runs on the
// main thread, after the change that asked for it.
#pragma once

#include "platform/window_handle.h"

// When the handle is one of the four main windows, recomputes that window's content layout.
void ArrangeWindowLayout(WindowHandle window);

// How many times ArrangeWindowLayout has been called, with the handle of the last call.
extern int ArrangeWindowLayoutCallCount;
extern WindowHandle ArrangeWindowLayoutLastWindow;
