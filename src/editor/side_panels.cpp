// The side panels' rebuild request (see side_panels.h). Any thread; the flags are atomic.
#include "editor/side_panels.h"

#include "gui/side_panel_refresh.h"

bool SidePanelSoundRefresh = false;

void SidePanelsRebuild() {
    PanelRebuild.layers = 1;
    PanelRebuild.feps = 1;
    RefreshPanels(0);
}
