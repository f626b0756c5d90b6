// The shell's window layout (see window_layout.h). Main thread only.
#include "app/window_layout.h"

void ArrangeWindowLayout(WindowHandle) {}
