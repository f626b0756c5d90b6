// Whether the editor's main view exists (see main_view_presence.h).
#include "editor/main_view_presence.h"

bool MainViewExists = false;

uint32_t MainViewRedrawRequests = 0;

void RequestMainViewRedraw() { ++MainViewRedrawRequests; }
