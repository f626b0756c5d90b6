// Where a time lies among a track's bar lines: the bar that starts before it or holds it, its
// fractional bar position, the span of its bar (the last bar's length repeating past the bar lines)
// and the mean bar length over a range. Bar 0 runs from the track's start time to bar line 0, bar i
// from line i - 1 to line i. Relies on document/tracks/track_table.h, document/tracks/track_tempo.h and
// editor/view/time_grid_snap.h. Reads only (DLMeanBarLength also stores the tempo it used); main thread.
#pragma once

#include <cstdint>

// The answer of the bar searches for "no bar".
constexpr uint32_t kNoBar = 0xFFFFFFFF;

// The first bar-line index i whose line lies after time - 0.001 s; the bar count - 1 when none does.
// kNoBar for an invalid track (-1 = current), one without bar lines, or a start time after
// time - 0.001 (the start must lie at least 1 ms before the time).
uint32_t DLBarStartingBefore(int32_t track, float time);

// DLBarStartingBefore with the lines compared against time + 0.001 s: the bar that holds the time.
uint32_t DLBarContainingTime(int32_t track, float time);

// i + clamp((time - s) / (line i - s), 0, 1) for the first bar line i after time + 0.001, s being the
// start time for i = 0 and line i - 1 otherwise; the bar count when no line is later; 0.0 without bar
// lines; -1.0 for an invalid track or a start time after time + 0.001.
float DLBarPositionAtTime(int32_t track, float time);

// DLBarPositionAtTime of the time snapped to the grid (SnapTimeToGrid, nearest).
float DLBarPositionAtSnappedTime(int32_t track, float time);

// The span of the bar holding time into *start and *end (seconds): past the last bar line the last
// bar's length repeats; otherwise from max(0, the bar's start) to its line. Returns 1, or 0 (outputs
// untouched) for an invalid track or one without bar lines. Null outputs are allowed.
uint32_t DLBarSpanAtTime(float* start, float* end, int32_t track, float time);

// The tempo DLMeanBarLength last used (beats per minute).
extern float MeanBarLengthTempo;

// The mean bar length (seconds) of the current track over [start, start + duration): with bar lines
// the length from the bar starting just before start (+ 2 ms) to the line of the bar starting before
// the end, over the bars counted; without bar lines 60 / (tempo / beats per bar). Stores the track's
// tempo in MeanBarLengthTempo first. 0 without a current track or a usable tempo or range.
float DLMeanBarLength(float start, float duration);
