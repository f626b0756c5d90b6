// The instruments panel's master flag, raised when a newly opened document becomes current.
// Main thread.
#pragma once

#include <cstdint>

// Whether the instruments panel shows its master row; false at start.
extern bool InstrumentsPanelMasterFlag;

// Sets the master flag to value != 0 and rebuilds the panels.
// Interim: the instruments panel is not built yet; the flag is kept and the rebuild is handed to
// RequestPanelRefresh.
void InstrumentsPanelSetMasterFlag(int32_t value);
