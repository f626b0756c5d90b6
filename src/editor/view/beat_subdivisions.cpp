// The beat grid of one bar at the view's zoom (see beat_subdivisions.h). Main thread.
#include "editor/view/beat_subdivisions.h"

#include "editor/view/view_pointer_state.h"

uint32_t BuildBeatSubdivisions(BeatGridEntry* out, uint32_t capacity, int32_t subdivisionsPerBeat, float density) {
    if (density == 0.0f && subdivisionsPerBeat == -1) density = ViewZoomX * 0.25f;
    return BuildBarBeatPoints(out, capacity, subdivisionsPerBeat, density);
}
