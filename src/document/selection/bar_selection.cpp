// The editing view's bar selection and time-selection flags (see bar_selection.h). Main thread.
#include "document/selection/bar_selection.h"
#include "document/timing/bar_lines.h"

uint32_t ViewSelectedBars[kMaxSelectedBars] = {};
uint32_t ViewSelectedBarCount = 0;
uint8_t TimeSelectionFlags[4] = {};

bool BarLineIsSelected(uint32_t bar, uint32_t* position) {
    // The count is capped at the array size so that the search cannot read past the end of
    // ViewSelectedBars.
    const uint32_t count = ViewSelectedBarCount < kMaxSelectedBars ? ViewSelectedBarCount : kMaxSelectedBars;
    for (uint32_t i = 0; i < count; ++i) {
        if (ViewSelectedBars[i] != bar) continue;
        if (position != nullptr) *position = i;
        return true;
    }
    // position is left unwritten when the bar is not found.
    return false;
}

float LastSelectedBarTime() {
    if (ViewSelectedBarCount == 0) return -1.0f;
    return DLBarLineTime(ViewSelectedBars[ViewSelectedBarCount - 1], -1);
}

void ClearSelectedBars() {
    // The old indexes stay in the array; readers must go by the count.
    ViewSelectedBarCount = 0;
}
