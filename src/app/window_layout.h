// The shell's layout of a main window's content from its stored frame and client rectangle. The window
// calls ask for it through the main queue only (platform/window_changes.h), so it always runs on the
// main thread, after the change that asked for it.
#pragma once

#include "platform/window_handle.h"

// When the handle is one of the four main windows, recomputes that window's content layout.
// Interim: lays nothing out (the shell's windows are not built yet); only the layout hook is called.
void ArrangeWindowLayout(WindowHandle window);

// Called by ArrangeWindowLayout with its window.
using WindowLayoutHook = void (*)(WindowHandle window);

// Installs the hook ArrangeWindowLayout calls (null: none, the default) and returns the one it
// replaces. Main thread.
WindowLayoutHook SetWindowLayoutHook(WindowLayoutHook hook);
