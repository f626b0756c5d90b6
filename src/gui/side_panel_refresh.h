// Rebuilding the docked side panels after the document they show was replaced. Main thread.
#pragma once

#include <cstdint>

// Rebuilds the side panels; rebuild is 1 for a full rebuild.
// Interim: the side panels are not built yet, so there is nothing to rebuild.
void RefreshPanels(int32_t rebuild);
