// The dock strip's running layout (see script_dock_strip.h). Main thread.
#include "gui/toolkit/script_dock_strip.h"

int32_t DockNextLeft = 0;
int32_t DockRowTop = 0;
uint32_t DockAreaHeight = 0;
