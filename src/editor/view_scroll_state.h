// The editing view's scroll state beside the horizontal scroll of editor/view_pointer_state.h: the
// vertical scroll of the main view, the scroll of the stacked track rows, their maxima and the smooth
// scroll that eases the view towards a requested position. Undo steps store and restore these.
// Main thread.
#pragma once

#include <cstdint>

// Interim: plain values until the editing view scrolls; tests and the view set them.
extern int32_t ViewScrollY;      // vertical scroll offset of the main view, pixels
extern int32_t ViewRowScroll;    // scroll offset of the stacked track rows, pixels

// The largest allowed ViewScrollX in pixels; 2480 at start. Set by the scroll clamp after the view's
// scroll range changed (app/shell/view_geometry.h), 0 after a document reset.
extern int32_t ViewScrollMaxX;

// The largest vertical scroll and row scroll the view allows.
// Interim: without a view there is no limit; each answers the largest value of its type.
int32_t ViewScrollYMax();
int32_t ViewRowScrollMax();

// Moves a running smooth scroll one step on, so that the scroll values are up to date.
// Interim: there is no smooth scroll yet; nothing moves.
void SmoothScrollStep();
// Ends a running smooth scroll where it is.
// Interim: there is no smooth scroll yet.
void SmoothScrollStop();
