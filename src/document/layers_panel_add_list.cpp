// The Layers panel's Add row state (see layers_panel_add_list.h). Relies on document/panel_refresh.h for
// the panel rebuild request. Main thread.
#include "document/layers_panel_add_list.h"

#include "document/panel_refresh.h"

bool AddListCollapsed = false;

void LayersPanelSetAddListCollapsed(bool collapsed) {
    AddListCollapsed = collapsed;
    RequestPanelRefresh();
}
