// The editing view's bar selection and time-selection flags (see bar_selection.h). Main thread.
#include "editor/bar_selection.h"

uint32_t ViewSelectedBars[kMaxSelectedBars] = {};
uint32_t ViewSelectedBarCount = 0;
uint8_t TimeSelectionFlags[4] = {};
