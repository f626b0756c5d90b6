// The running DAW check (see pro_tools_running.h).
#include "media/pro_tools_running.h"

bool ProToolsIsRunning() { return false; }
