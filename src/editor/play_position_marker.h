// The play-position line of the editing view: a vertical line with softened edges, in the colour of the
// selected layers, from the bottom of the pitch area to the top of the bar ruler, while the current
// track plays. DrawSoftVLine also draws the selection's cursor line. Reads the frame's play cursor
// (gui/toolkit/frame_state.h). Main thread, inside the frame; appends to the frame's vertex batch only.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"
#include "platform/rgb_color.h"

// Three lines from (x, y1) to (x, y2): the centre one in colour at the low 8 bits of alpha, the ones at
// x - 1 and x + 1 at half that alpha (truncated).
void DrawSoftVLine(uint32_t* count, int32_t x, int32_t y1, int32_t y2, RGBColor colour, int32_t alpha);

// The play-position line at the frame's play cursor over the view rect; areaHeight is the note area's
// height, axisHeight the pitch axis height in pixels. Nothing when the batch is within PanelVertexReserve
// of its capacity, when nothing plays, or when the line would lie left of the note area or outside the
// view.
void DrawPlayPositionMarker(uint32_t* count, int32_t areaHeight, int32_t axisHeight, const Rect32& view,
                            double pixelsPerSecond);
