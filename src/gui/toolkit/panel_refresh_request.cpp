// The side panels' refresh request flag (see panel_refresh_request.h). Any thread.
#include "gui/toolkit/panel_refresh_request.h"

std::atomic<uint8_t> PanelsRefreshPending{0};

void AskPanelsRefresh() { PanelsRefreshPending = 1; }
