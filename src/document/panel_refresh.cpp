// The panel refresh request. See document/panel_refresh.h. Main thread.
#include "document/panel_refresh.h"

uint32_t PanelRefreshRequests = 0;

void RequestPanelRefresh() {
    ++PanelRefreshRequests;
}
