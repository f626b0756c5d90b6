// Bars and times of a track for the range edits: the times of one bar or a run of bars (making the
// bars that are missing), the bar lines inside a time range, the bar after a time, the bars a time
// range touches, a fractional bar position's time, and sorting a run of bar lines. Bar line i ends
// bar i and begins bar i + 1; the start time begins bar 0 and stands as bar-line index -1 below.
// Relies on document/tracks/track_table.h and document/timing/bar_count.h (DLSetBarCount). Main thread, inside the
// callers' edit brackets; takes no lock.
#pragma once

#include <cstdint>

// The bar-line index that stands for the track's start time.
constexpr int32_t kStartTimeLine = -1;
// DLBarLinesInsideRange's last index when no line lies inside.
constexpr int32_t kNoInnerLine = -2;

// Bar `bar` of the track (-1 = current): *start its beginning (the start time for bar 0, else bar line
// bar - 1), *end bar line bar. Missing bars are made first (DLSetBarCount to bar + 1, new bars of
// defaultLength seconds, or the track's tempo for 0). Returns 1, or 0 with the outputs untouched when
// the track is not valid or the bars cannot be made.
uint32_t DLBarTimes(int32_t track, uint32_t bar, float* start, float* end, float defaultLength);

// Bars first..last of the track (-1 = current): *start where bar first begins, *end bar line last (the
// start when the track has no such line). Missing bars are made up to last + 1, or with
// createStartOnly only up to first. Returns 1, or 0 as DLBarTimes.
uint32_t DLBarRangeTimes(int32_t track, uint32_t first, uint32_t last, float* start, float* end,
                         bool createStartOnly, float defaultLength);

// The index of the first bar line later than time + 0.001 s; the bar count when none; 0xFFFFFFFF when
// the time lies before the start time - 0.001 s or the track (-1 = current) is not valid.
uint32_t DLBarIndexAfterTime(int32_t track, float time);

// The bars that the time range [start, end] touches: *first the first bar whose end line lies later
// than start + 0.001 s (0 when the range begins before the start time; the bar count when none),
// *last the bar after the last line that ends before end - 0.001 s, at most the last bar. Returns
// whether the track (-1 = current) is valid; the outputs are written only then.
bool BarRangeFromSelection(int32_t track, uint32_t* first, uint32_t* last, float start, float end);

// The bar lines strictly inside (start - 0.001, end - 0.001): *first and *last the first and last
// such index, kStartTimeLine when the start time is inside (it then counts as the first); with none
// *first is the bar count and *last kNoInnerLine. Nothing for a track (-1 = current) that is not valid.
void DLBarLinesInsideRange(int32_t track, int32_t* first, int32_t* last, float start, float end);

// The time of the fractional bar position b (bar k = trunc(b) plus the fraction of its length); past
// the last bar, the end of the last bar (the start time without bars). -1.0 for b < 0 or a track
// (-1 = current) that is not valid.
float DLBarLineAt(int32_t track, float b);

// Sorts the bar lines first..last ascending (first kStartTimeLine: the start time takes part; last
// negative: up to the last line). Nothing when last <= first or the track (-1 = current) is not valid.
void DLSortBarLines(int32_t track, int32_t first, int32_t last);
