// The instruments panel's master flag (see instruments_panel_flag.h). Relies on
// document/panel_refresh.h for the panel rebuild request. Main thread.
#include "editor/instruments_panel_flag.h"

#include "document/panel_refresh.h"

bool InstrumentsPanelMasterFlag = false;

void InstrumentsPanelSetMasterFlag(int32_t value) {
    InstrumentsPanelMasterFlag = value != 0;
    RequestPanelRefresh();
}
