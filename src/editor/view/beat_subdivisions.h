// The beat grid of one bar at the view's zoom: the beat points of notation/bar_beat_points.h with the
// density the view's zoom gives (editor/view/view_pointer_state.h, ViewZoomX). Main thread.
#pragma once

#include <cstdint>

#include "notation/bar_beat_points.h"

// BuildBarBeatPoints, except that a density of 0 with -1 subdivisions takes ViewZoomX / 4.
uint32_t BuildBeatSubdivisions(BeatGridEntry* out, uint32_t capacity, int32_t subdivisionsPerBeat, float density);
