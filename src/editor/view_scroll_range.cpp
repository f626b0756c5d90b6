// The editing view's horizontal scroll range (see view_scroll_range.h). Main thread.
#include "editor/view_scroll_range.h"

namespace {

ViewScrollRangeHook scrollRangeHook = nullptr;

}  // namespace

void ViewUpdateScrollRange() {
    if (scrollRangeHook != nullptr) scrollRangeHook();
}

ViewScrollRangeHook SetViewScrollRangeHook(ViewScrollRangeHook hook) {
    ViewScrollRangeHook previous = scrollRangeHook;
    scrollRangeHook = hook;
    return previous;
}
