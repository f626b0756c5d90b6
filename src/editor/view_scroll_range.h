// The editing view's horizontal scroll range: how far the view may scroll, taken from the length of
// the current track. Document code calls it after a track's length changes. Main thread.
#pragma once

#include <cstdint>

// Refreshes the horizontal scroll range from the current track's length.
// Interim: only counts the calls; the editing view's scrolling is not built yet.
void ViewUpdateScrollRange();

// How many times the scroll range was refreshed since the process started (for the view's tests and
// the document's).
uint32_t ViewScrollRangeUpdateCount();
