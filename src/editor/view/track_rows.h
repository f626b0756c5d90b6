// The stacked track rows of the editing view: every loaded track has a row, laid out top to bottom, one
// row unit (120 points) high when the track is collapsed, else a unit per lane and a margin of 30 points
// above and below; and the scroll that brings a time and a row into view. Relies on
// document/tracks/track_table.h and the view's scroll state. Main thread.
#pragma once

#include <cstdint>

constexpr int32_t kTrackRowUnit = 120;
constexpr int32_t kTrackRowMargin = 30;
// 120 for a collapsed track, else 120 x lanes + 60 (a missing track: 0).
// Nothing marks a track collapsed, so every row is 120 x lanes + 60; a track's lanes are its note lists.
int32_t TrackRowHeight(int32_t track);
// The sum of the heights of the rows before the track.
int32_t TrackRowTop(int32_t track);
// The first track whose row [top, top + height) holds y, or the track count when none does.
int32_t TrackRowAtY(int32_t y);

// With time >= 0: ViewScrollX := the x that puts the time 64 pixels right of the editing area's left
// edge (keepRight: 64 pixels left of its right edge), held to 0 .. ViewScrollMaxX. With row >= 0: the
// row scroll centres a row taller than the view's row area, else scrolls just enough to show it whole.
// Both move at once; the view's glide (SmoothScrollTo, editor/view/view_scroll_state.h) is the time axis's.
void ScrollToTimeAndRow(float time, int32_t row, bool keepRight);
