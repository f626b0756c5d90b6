// The editing view's horizontal axis state: how far the view is scrolled, where the main area begins
// and the horizontal zoom. A time t lies at pixel MainAreaLeft + t x ViewZoomX x 32 - ViewScrollX
// (editor/view_time_axis.h). Written by the view's input handlers, the smooth scroll and zoom and the
// keyboard strip's layout (MainAreaLeft); the document storage keeps some of them. Main thread.
#pragma once

#include <cstdint>

extern float ViewScrollX;    // pixels from time 0 to the note area's left edge, 0 .. ViewScrollMaxX; 0 at start
extern int32_t MainAreaLeft;  // left edge of the note area in view points (gui/keyboard_strip.h lays it out)
extern float ViewZoomX;      // horizontal zoom: one second is ViewZoomX x 32 pixels; 4.0 at start

// Seconds under the pointer as the last pointer move found them (PointerTime, editor/pointer_hover.h).
double ViewPointerTime();

// Seconds one pixel of the main area spans: 1 / (zoom x 32); 0 when the zoom is not above 0.
double ViewSecondsPerPixel();
