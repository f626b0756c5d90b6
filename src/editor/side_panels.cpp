// The side panels' rebuild request (see side_panels.h). Main thread.
#include "editor/side_panels.h"

#include "document/panel_refresh.h"

bool SidePanelSoundRefresh = false;

void SidePanelsRebuild() { RequestPanelRefresh(); }
