// Side panel rebuilds (see side_panel_refresh.h). Main thread.
#include "gui/side_panel_refresh.h"

#include "document/panel_refresh.h"

bool RefreshPanels(int32_t /*rebuild*/) {
    RequestPanelRefresh();
    return true;
}
