// Where a time falls within its bar, as a fraction of the bar: the recorder's count-in and loop
// starts ask it. Relies on document/timing/bar_lines.h and document/tracks/track_tempo.h. Reads only. Main thread.
#pragma once

// The fraction (0..1) of its bar at which time (seconds) lies, on the track with the most bars
// (DLBestTrackIndex) when useBestTrack, else the current track. The bar is the first whose line lies
// later than time + the current track's time step + 0.001 s. 0.0 without bars, after the last line,
// and for a bar whose start or line is unset (-1.0) or has no length.
float BarPhaseAtTime(bool useBestTrack, float time);
