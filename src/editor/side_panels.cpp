// The side panels' rebuild request (see side_panels.h). Main thread.
#include "editor/side_panels.h"

#include "document/panel_refresh.h"

bool SidePanelSoundRefresh = false;
MutexHandle SidePanelsMutex = nullptr;

void SidePanelsRebuild() { RequestPanelRefresh(); }

void SidePanelsLock() { WaitForMutex(&SidePanelsMutex, kWaitForever); }
