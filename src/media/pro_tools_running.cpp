// The running DAW check (see pro_tools_running.h). Main thread.
#include "media/pro_tools_running.h"

#include "media/running_applications.h"

char16_t ProToolsDesktopEntryId[kProToolsDesktopEntryIdUnits] = {};

bool ProToolsIsRunning() { return ApplicationIsRunning(ProToolsDesktopEntryId); }
