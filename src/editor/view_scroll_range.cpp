// The editing view's horizontal scroll range (see view_scroll_range.h).
#include "editor/view_scroll_range.h"

namespace {

uint32_t updateCount = 0;

}  // namespace

void ViewUpdateScrollRange() {
    // Interim: no view to scroll yet; the refresh is only counted.
    ++updateCount;
}

uint32_t ViewScrollRangeUpdateCount() { return updateCount; }
