// The beat length of a track at a time, as the Sound Palette's tempo-following sounds and the loop
// recording read it. Relies on document/timing/bar_lines.h and document/tracks/track_tempo.h. Main thread, or a
// thread holding the edit lock.
#pragma once

#include <cstdint>

// Seconds of one beat at `time` on the track (-1 = current): the length of the bar holding the time
// divided by its beats per bar (compound metres 6, 9 and 12 count dotted beats, numerator / 3).
// The bar is found on that track's own bar lines. 0.5 (120 beats per minute) for a track without bars;
// 0 when there is no such track.
double DLTrackBeatDuration(double time, int32_t track);
