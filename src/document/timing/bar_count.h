// Bar count and bar length of a track, and the length of an effect span clamped to the current
// track's end: growing or shrinking a track's bar lines to a count, the length of its last bar, and
// SpanDurationClamped. Relies on document/tracks/track_table.h, document/tracks/track_tempo.h (tempo of a track
// without bars), document/tracks/track_extent.h (frame count) and the script notices of bar changes.
// Main thread under the caller's edit lock.
#pragma once

#include <cstdint>

// Sets the track's bar count to n, appending bar lines when it grows: each new bar gets the length of
// the last existing bar (bar line c-1 minus bar line c-2, or minus the start time for one bar); a
// track without bars uses barLength, or, when that is 0, one bar of the track's tempo and metre (the
// numerator in beats, 6, 9 and 12 counting numerator / 3). A smaller n drops the later bar lines.
// Then the live script objects are told of the change (from position c by n - c) and the frame count
// is refreshed. track is an index as given (-1 is not the current track). Returns 1, or 0 with
// nothing changed when n > 3072, the track is not valid or the bar table cannot be made.
uint32_t DLSetBarCount(uint32_t track, uint32_t n, float barLength);

// Length in seconds of the track's (negative = current) last bar, at least 0.1: bar line c-1 minus
// bar line c-2 (minus the start time with one bar); 2.0 without bars. 0.0 for an invalid track.
float DLBarDuration(int32_t track);

// min(end, the current track's end) - start, in seconds (single precision); the end of a track is its
// last bar line, or its start time without bars, and 0 without a current track.
float SpanDurationClamped(float start, float end);
