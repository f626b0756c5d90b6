// The shell's layout of a main window's content from its stored frame and client rectangle. The window
// calls ask for it through the main queue only (platform/window_changes.h, whose window-layout hook the
// shell points here at start-up), so it always runs on the main thread, after the change that asked for it.
#pragma once

#include "platform/window_handle.h"

// When the handle is one of the four main windows, recomputes that window's content layout.
// Interim: lays nothing out (the shell's windows are not built yet).
void ArrangeWindowLayout(WindowHandle window);
