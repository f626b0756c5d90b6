// The instruments panel's master flag (see instruments_panel_flag.h). Main thread.
#include "editor/instruments_panel_flag.h"

bool InstrumentsPanelMasterFlag = false;

void InstrumentsPanelSetMasterFlag(int32_t value) { InstrumentsPanelMasterFlag = value != 0; }
