// The editing view's horizontal axis state: how far the view is scrolled, where the main area begins
// and the horizontal zoom. A time t lies at pixel MainAreaLeft(false) + t x ViewZoomX x 32 - ViewScrollX
// (editor/view_time_axis.h). Written by the view's input handlers and the smooth scroll and zoom; the
// main area's left edge follows the side panels' layout; the document storage keeps some of them.
// Main thread.
#pragma once

#include <cstdint>

extern float ViewScrollX;    // pixels from time 0 to the note area's left edge, 0 .. ViewScrollMaxX; 0 at start
extern float ViewZoomX;      // horizontal zoom: one second is ViewZoomX x 32 pixels; 4.0 at start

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

// Seconds one pixel of the main area spans: 1 / (zoom x 32); 0 when the zoom is not above 0.
double ViewSecondsPerPixel();
