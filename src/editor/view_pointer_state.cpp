// The editing view's time axis (see view_pointer_state.h).
#include "editor/view_pointer_state.h"

// Turns the stored pointer x and one pixel's width into seconds; at the starting zoom of 4, one
// second spans 128 pixels.
int32_t ViewPointerX = 0;
float ViewScrollX = 0.0f;
int32_t MainAreaLeft = 0;
float ViewTimeZoom = 4.0f;

double ViewPointerTime() {
    if (!(ViewTimeZoom > 0.0f)) return 0.0;
    return (static_cast<double>(ViewPointerX) + ViewScrollX - MainAreaLeft + 1.0) / (ViewTimeZoom * 32.0);
}

double ViewSecondsPerPixel() {
    if (!(ViewTimeZoom > 0.0f)) return 0.0;
    return 1.0 / (ViewTimeZoom * 32.0);
}
