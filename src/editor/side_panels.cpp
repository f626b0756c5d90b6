// The side panels' rebuild request (see side_panels.h). Any thread; the flags are atomic.
#include "editor/side_panels.h"

#include "gui/toolkit/panel_refresh_request.h"

bool SidePanelSoundRefresh = false;

void SidePanelsRebuild() {
    PanelRebuild.layers = 1;
    PanelRebuild.feps = 1;
    AskPanelsRefresh();
}
