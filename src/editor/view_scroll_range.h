// The editing view's horizontal scroll range: how far the view may scroll, taken from the length of
// the current track. Document code calls it after a track's length changes. Main thread.
#pragma once

// Refreshes the horizontal scroll range from the current track's length.
// Interim: the editing view's scrolling is not built yet; only the scroll range hook is called.
void ViewUpdateScrollRange();

// Called by ViewUpdateScrollRange.
using ViewScrollRangeHook = void (*)();

// Installs the hook ViewUpdateScrollRange calls (null: none, the default) and returns the one it
// replaces. Main thread.
ViewScrollRangeHook SetViewScrollRangeHook(ViewScrollRangeHook hook);
