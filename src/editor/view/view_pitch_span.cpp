// The view position under a point (see view_pitch_span.h). Main thread.
#include "editor/view/view_pitch_span.h"

#include <algorithm>

#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/track_table.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/view_pointer_state.h"

// Undoes the view's two mappings for one point: x goes back through scroll, main area edge and
// zoom, while y is truncated to a whole row and read off the pitch axis as a frequency. At zoom 4,
// unscrolled, with the edge at 51, x 178 gives 128 / 128 = 1 second.
void ViewPitchSpan(float x, float y, float* time, float* pitch) {
    const DLTrack* current = DLTrackRecord(-1);
    const PitchAxis axis = PitchAxisLayout();
    const float frequency = YToFreq(static_cast<int32_t>(y), axis);
    const float scroll = current != nullptr ? ViewScrollX : 0.0f;
    const float pixelsPerSecond = ViewZoomX * 32.0f;
    if (time != nullptr) {
        *time = pixelsPerSecond > 0.0f
                    ? std::max(0.0f, (scroll + x - static_cast<float>(MainAreaLeft(false)) + 1.0f) / pixelsPerSecond)
                    : 0.0f;
    }
    if (pitch != nullptr) *pitch = frequency > 0.0f ? FreqToPitch(frequency, 440.0f) : 0.0f;
}
