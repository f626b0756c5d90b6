// The editing view's time axis as document edits read it: where the pointer is, how far the view is
// scrolled, where the main area begins and the horizontal zoom. A time t lies at pixel
// t x zoom x 32 - scroll + main area left - 1. Written by the view's input handlers; main thread.
#pragma once

#include <cstdint>

// Interim: plain values until the editing view keeps its own state; tests and the view set them.
extern int32_t ViewPointerX;          // pointer x in window pixels
extern float ViewScrollX;             // horizontal scroll in pixels
extern int32_t MainAreaLeft;      // left edge of the main note area in window pixels
extern float ViewTimeZoom;            // horizontal zoom: one second is zoom x 32 pixels

// Seconds under the pointer: (pointer x + scroll - main area left + 1) / (zoom x 32); 0 when the zoom
// is not above 0.
double ViewPointerTime();

// Seconds one pixel of the main area spans: 1 / (zoom x 32); 0 when the zoom is not above 0.
double ViewSecondsPerPixel();
