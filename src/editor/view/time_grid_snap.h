// Snapping times that the user places by pointer or key (note moves and stretches, the time caret, the
// time selection's edges, the playback range) to the current track's bar and beat grid at the view's
// zoom, or to the edges of the current Fep's playback range when they come close. Reads the View
// menu's grid flags, the snap setting, the Option key and the track's bar lines. Main thread.
#pragma once

#include <cstdint>

// Snaps *time (seconds) in place to the grid. direction: 0 the nearest point, positive the next point
// more than 1 ms after the time, negative the previous one more than 1 ms before; a magnitude of 2
// counts bar boundaries only. optionFlag: Option inverts DLSettings.snapToBeatMarkers (else DLSettings.snapToBeatMarkers off means no
// snapping). level: subdivisions per beat, -1 the current zoom's (then bar boundaries only with
// direction 0 while beat markers are hidden). bar: null, or where to start scanning (negative: from the
// first bar's start) and on return the bar before the result's. unlimited: no distance limit (else
// RangeEdgeSnapDistance for level -1). With direction 0 and level -1 nothing snaps unless bar lines or
// beat markers are shown; nothing snaps without a current track with bar lines; a time with no point
// within the limit stays as given. Past the last bar line the bars keep the last bar's length.
void SnapTimeToGrid(float* time, int32_t direction, bool optionFlag, int32_t level, int32_t* bar, bool unlimited);

// The distance (seconds) within which times snap: 0.1 / (ViewZoomX x 0.25).
float RangeEdgeSnapDistance();

// A time within RangeEdgeSnapDistance of the playback range's start becomes the start (unless Option is
// held or there is no range); otherwise the time snaps to the grid (direction 0, Option flag, level
// -1). The range's end is never tried.
void SnapTimeToRangeOrGrid(float* time);

// Snaps the selection's time-range edges: with a playback range (and unless Option is held with no
// notes selected) each edge within the snap distance of the range's start or end (start tried first)
// takes it; then, with no notes selected or Option not held, the edges that did not take a range edge
// snap to the grid (the Option flag only with no notes selected).
void SnapTimeSelectionEdges();
