// The smooth horizontal zoom and scroll of the editing view that the wheel, the pinch and the drags start
// (the zoom's lower limit is editor/view_time_axis.h). Move ViewZoomX and ViewScrollX
// (editor/view_pointer_state.h). Main thread.
#pragma once

#include <cstdint>

// Set while the view zooms to fit the track; a zoom of the user's clears it.
extern uint8_t ViewZoomToFit;

// Starts the smooth zoom to zoom about anchor (-99999 the pointer); flag is 1 from the view.
// Interim: the zoom is set at once, without easing, anchor or scroll correction.
void SmoothZoomTo(float zoom, int32_t flag, int32_t anchor);
// Advances the running smooth zoom by one frame.
// Interim: the zoom is set at once, so there is nothing to advance.
void SmoothZoomStep(int32_t frames);

// Starts the smooth scroll to the pixel position target; b set jumps at once.
// Interim: the scroll is set at once, kept in 0 .. ViewScrollMaxX, without easing.
void SmoothScrollTo(float target, int32_t a, int32_t b, int32_t c);
