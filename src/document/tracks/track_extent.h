// A track's extent: its bar lines end at the end of the track, so whenever notes reach past the last
// bar line, bars of the last bar's length are appended until they are covered; the track's frame count
// and its duration follow from its last bar line. Relies on document/tracks/track_table.h (bar lines),
// document/tracks/track_tempo.h (the tempo of a track without bars), document/notes/note_access.h (frames of a
// time), the view's scroll range and the script notices of bar insertions. Main thread; callers hold
// the edit lock when notes may be changing.
#pragma once

#include <cstdint>

// Makes the track's bars reach endSeconds (negative: the latest placement end of its notes, 0 without
// notes), then refreshes the frame count.
// - No bars: one bar line at max(one bar at the track's tempo and metre, end).
// - Otherwise, when end lies less than 0.001 s past the last bar line, only the frame count is refreshed.
// - Otherwise k = max(1, trunc((end - last) / L + 0.999)) bars of the last bar's length L are appended
//   and the last bar line becomes max(itself, end); when that would exceed 3072 bars nothing changes.
// The live script objects are told of the appended bars. Nothing for a track index that is not valid.
void DLTrackUpdateExtent(uint16_t track, float endSeconds);

// DLTrackUpdateExtent(track, -1) when the track exists.
void DLTrackRecomputeExtent(int32_t track);
// DLTrackRecomputeExtent of the current track.
void DLCurrentTrackRecomputeExtent();

// Frame count = DLTimeToFrame of the last bar line (the start time without bars); for the current track
// the view's scroll range is refreshed too. Nothing for an invalid track (-1 = current).
void DLTrackUpdateFrameCount(int32_t track);

// The track's duration in seconds: the time of its last bar line when it has bar lines, else its start
// time; 0.0 for a bad track (-1 = current). Reads only; any thread that may read the track record.
double DLTrackDuration(int32_t track);
