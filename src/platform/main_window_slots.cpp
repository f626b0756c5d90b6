// The main windows' handles (see main_window_slots.h); all 0 until the shell opens its windows.
// The editing view is not a native window: it is addressed by kEditingViewHandle wherever a handle is
// asked for. Main thread only.
#include "platform/main_window_slots.h"

WindowHandle MainWindowSlots[4] = {0, 0, 0, 0};
