// The band along the bottom of the editing view (rulers and scroll bars sit in it): its rectangle and
// its layout. The editor's furniture is laid out from it (the time scroll bar, the FepList loop drop
// area). Relies on gui/toolkit/panel_area.h for the area inside the docked panels. Main thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// Points {top, left, bottom, right} in view coordinates; empty until laid out.
extern Rect32 LowerBandRect;

// The band's height, points: the editing view's bottom margin.
constexpr int32_t kLowerBandHeight = 40;

// Lays LowerBandRect out across the bottom of the area the docked panels leave free in the editing
// view's bounds: the last kLowerBandHeight points above the editor's bottom bars (which take none).
void LayoutLowerBand();
