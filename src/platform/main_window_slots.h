// The handles of the application's four main windows: the main window, two further windows and the
// editing view, which is addressed by the small handle value 3 of its own. Written by the application
// shell on the main thread; read by the timers and the window calls (platform/window_changes.h).
#pragma once

#include "platform/window_handle.h"

// Index of the main window's handle in MainWindowSlots.
constexpr int kMainWindowSlot = 0;
// Index of the editing view's handle in MainWindowSlots.
constexpr int kEditingViewSlot = 3;
// The handle value that stands for the main editing view (below 10: no native window of its own).
constexpr WindowHandle kEditingViewHandle = 3;

// The main window and the editing view fill their slots while the main window exists (0 otherwise).
// Slots 1 and 2 are for two further main windows; the shell opens none, so they stay 0.
extern WindowHandle MainWindowSlots[4];
