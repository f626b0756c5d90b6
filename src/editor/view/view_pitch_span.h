// The time and pitch under a point of the editing view, for scripts and the status line. Relies on
// editor/view/view_pointer_state.h (scroll, zoom, main area) and editor/view/pitch_axis_layout.h. Main thread.
#pragma once

#include <cstdint>

// For the point (x, y) in points: *time = max(0, (scroll + x - main area left + 1) / (zoom x 32)),
// the scroll counting only when there is a current track (0 for a zoom not above 0); *pitch = the MIDI
// number (440 Hz reference) of the frequency the pitch axis shows at row y (points from the view's
// top), 0 where it shows none. Null
// outputs are allowed.
void ViewPitchSpan(float x, float y, float* time, float* pitch);
