// The time grid of the editing view: bar, beat and subdivision lines across the pitch area (or only
// across the bar ruler band), the track's start line with its wash, the markers' lines, and the
// time-guide ticks that stand in for the musical grid when none is shown. Reads the current track's bar
// lines and markers, the view options (editor/view/view_options.h), the zoom and the hover of bar and start
// lines. Main thread, inside the frame; appends to the frame's vertex batch only.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// The grid line colour (69, 97, 121); only its alpha differs by the kind of line.
constexpr uint32_t kGridLineRgb = 0x456179;

// The step of the time-guide ticks and time labels at the current ViewZoomX, seconds: 512 s at a zoom of
// 0.01171875 or less, halving with every doubling of the zoom down to 1 s at 6, then 0.5 at 12, 0.2 at 30
// and 0.1 above.
float TimeGuideStep();

// One pass of the grid over the view rect (points; its width right - left); viewHeight is the view's
// height, pitchHeight the pitch area's height in pixels. bandMode draws the lines across the bar ruler
// band only; ticksOnly draws only the time-guide ticks (drawn by every pass when due). pixelsPerSecond
// is ViewZoomX x 32. Stops as soon as the batch has fewer than 4 free vertices. Returns 1.
int32_t DrawTimeGrid(uint32_t* count, int32_t viewHeight, const Rect32& view, int32_t pitchHeight, bool ticksOnly,
                     bool bandMode, double pixelsPerSecond);
