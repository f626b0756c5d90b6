// Bar positions of a track as the renderer reads them: the bar that holds a time and the length of that
// bar, for the chord voices' delays and the effect tails measured in bars. Relies on
// document/timing/bar_lines.h and document/tracks/track_table.h. Reads only; any thread that may read the track.
#pragma once

#include <cstdint>

// The index (0-based) of the first bar line of the track (-1 = current) that lies after
// u = the track's time step + t + 0.001 seconds; the bar count when no line does; 0 when the track has
// no bar lines or is not valid.
uint32_t DLTrackBarIndexAt(int32_t track, float t);

// The length in seconds of the bar that holds t: with i = DLTrackBarIndexAt held to the last bar line,
// bar line i minus bar line i - 1, or minus the track's start time for i = 0. 0.0 for a track that is
// not valid or has no bar lines.
float DLTrackBarDurationAt(int32_t track, float t);
