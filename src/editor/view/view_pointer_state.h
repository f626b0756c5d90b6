// The editing view's horizontal axis state: how far the view is scrolled and the horizontal zoom (kept
// with the document's view ranges, document/view_ranges.h), where the main area begins and the time under
// the pointer. A time t lies at pixel MainAreaLeft(false) + t x ViewZoomX x 32 - ViewScrollX
// (editor/view/view_time_axis.h). The main area's left edge follows the side panels' layout. Main thread.
#pragma once

#include <cstdint>

#include "document/view_ranges.h"

// The x (view points) where the note area begins, or with withScroll where time 0 of the time axis lies:
// the keyboard strip's width (12, 42 or 64), less the scroll with withScroll, truncated, + 9, then for
// each left docking slot that shows a panel its scaled width (truncating), + 6. Computed from the side
// panels' slots (gui/panel_layout.cpp); main thread.
int32_t MainAreaLeft(bool withScroll);

// The left edge of the main editing area as the keyboard strip's layout last set it
// (gui/keyboard_strip.h): the left edge inside the docked panels + the strip's width (12 without the
// keyboard, 42 with it, 64 with it in the unpitched mode). The effect lanes and the chord track start
// there.
extern int32_t MainAreaLeftX;

// Seconds under the pointer as the last pointer move found them (PointerTime, editor/pointer_hover.h).
double ViewPointerTime();

