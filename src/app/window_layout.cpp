// The shell's window layout (see window_layout.h). Until the shell's windows exist it only counts the
// requests, so the window calls that queue it can be checked.
// Main thread only.
#include "app/window_layout.h"

int ArrangeWindowLayoutCallCount = 0;
WindowHandle ArrangeWindowLayoutLastWindow = 0;

void ArrangeWindowLayout(WindowHandle window) {
    // Interim: lays nothing out (the shell's windows are not built yet); only counts the request.
    ++ArrangeWindowLayoutCallCount;
    ArrangeWindowLayoutLastWindow = window;
}
