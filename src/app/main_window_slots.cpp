// The main windows' handles (see main_window_slots.h); all 0 until the shell opens its windows.
#include "app/main_window_slots.h"

WindowHandle MainWindowSlots[4] = {0, 0, 0, 0};
