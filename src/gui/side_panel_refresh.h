// Rebuilding the docked side panels after the document they show was replaced. Relies on
// document/panel_refresh.h, where the rebuild request is raised. Main thread.
#pragma once

#include <cstdint>

// Rebuilds the side panels whose rebuild flags are raised; rebuild is 1 for a full rebuild. Answers
// whether the rebuild ran.
// Interim: the side panels are not built yet; the rebuild is handed to RequestPanelRefresh.
bool RefreshPanels(int32_t rebuild);
