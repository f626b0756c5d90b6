// Script time snapping (see script_time_snap.h). Relies on the current Fep's time range
// (audio_io/playback/fep_time_range.h), the view's zoom, the modifier keys and the grid snap. Main thread.
#include "editor/script_time_snap.h"

#include <cmath>

#include "editor/view/time_grid_snap.h"
#include "editor/view/view_pointer_state.h"
#include "platform/key_state.h"
#include "audio_io/playback/fep_time_range.h"

float SnapScriptTime(float time) {
    float start = -1.0f;
    float end = -1.0f;
    CurrentFepTimeRange(&start, &end);
    const bool hasRange = end >= 0.0f;
    if (hasRange && (GetModifierKeyMask() & kModifierOption) == 0 && ViewZoomX > 0.0f) {
        const float reach = 0.1f / (ViewZoomX * 0.25f);
        if (std::fabs(time - start) < reach) return start;
    }
    SnapTimeToGrid(&time, 0, true, -1, nullptr, false);
    return time;
}
