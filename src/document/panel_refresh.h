// Requests to rebuild the side panels (the FepList panel among them) at the GUI's next refresh.
// Raised by document and list changes on the main thread.
#pragma once

#include <cstdint>

// Requests made so far (for tests and the GUI's refresh check).
extern uint32_t PanelRefreshRequests;

// Raises the side panels' rebuild flags and asks the GUI to refresh them.
// Interim: only counts the request; the panels and their rebuild flags are not built yet.
void RequestPanelRefresh();
