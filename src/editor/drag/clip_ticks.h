// The clip ticks of the editing view: after the notes, the lower band is filled and every pixel column
// whose summed note level (ColumnLevels, editor/notes/notes_pass.h) passes the clip threshold gets a red tick
// above the time scroll bar, redder the further it passes. Relies on the frame's vertex batch, the
// lower band and the time scroll bar's rectangles. Main thread, inside the frame.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// The summed column level above which a column clips, and the level of a full red tick
// (DLDecibelsToGainF(10) times the threshold).
constexpr float kClipLevel = 114684.5f;
float ClipFullRedLevel();

// Fills the lower band and draws the ticks of levels[0 .. view width - 1] (one per column of view,
// from its left). viewHeight: the editing view's height, points.
void DrawClipTicks(uint32_t* vertexCount, int32_t viewHeight, const Rect32& view, const float* levels);
