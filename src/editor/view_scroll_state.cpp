// The editing view's vertical and row scroll with their maxima and the smooth scroll
// (see view_scroll_state.h). Main thread.
#include "editor/view_scroll_state.h"

#include <limits>

int32_t ViewScrollY = 0;
int32_t ViewRowScroll = 0;
int32_t ViewScrollMaxX = 2480;

int32_t ViewScrollYMax() { return std::numeric_limits<int32_t>::max(); }

int32_t ViewRowScrollMax() { return std::numeric_limits<int32_t>::max(); }

void SmoothScrollStep() {}

void SmoothScrollStop() {}
