// The current Fep's selected time range as its entry or shown cut keeps it. Relies on
// document/feps/fep_list_table.h. Main thread. See document/feps/fep_selected_range.h.
#include "document/feps/fep_selected_range.h"

#include "document/feps/fep_list_table.h"

bool CurrentFepRangeFields(float** start, float** end, bool* isFepItself) {
    FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) {
        return false;
    }
    *isFepItself = entry->currentCut == 0;
    if (*isFepItself) {
        *start = &entry->selStart;
        *end = &entry->selEnd;
        return true;
    }
    FepCutEntry* cut = FepListCutAt(-1, entry->currentCut - 1);
    if (cut == nullptr) {
        return false;
    }
    *start = &cut->selStart;
    *end = &cut->selEnd;
    return true;
}

void CurrentFepTimeRange(float* start, float* end) {
    float* storedStart = nullptr;
    float* storedEnd = nullptr;
    bool isFepItself = false;
    bool found = CurrentFepRangeFields(&storedStart, &storedEnd, &isFepItself);
    if (start != nullptr) {
        *start = found ? *storedStart : -1.0f;
    }
    if (end != nullptr) {
        *end = found ? *storedEnd : -1.0f;
    }
}
