// The bar that holds a time on the current (or the best) track, and the spacing rule that keeps a moved
// bar line clear of its predecessor. Relies on document/tracks/track_table.h (bar lines, analysis frame) and
// document/tracks/track_tempo.h (DLBestTrackIndex). Main thread, under the edit lock when a bar line moves.
#pragma once

#include <cstdint>

// The index of the first bar line later than time + one analysis frame + 0.001 s on the current track
// (otherTrack: the loaded track with the most bars), with the bar's start (the previous bar line, or the
// track's start for index 0) and end (that bar line) in the outputs. Both outputs are -1 first; 0 for a
// track without bar lines; the bar count, outputs left at -1, when no bar line is later. Outputs may be
// null.
int32_t BarAtTime(float* barStart, float* barEnd, bool otherTrack, float time);

// Moves bar line `bar` of the current track to at least the track's start + 0.3001 s and at least the
// previous bar line + 0.3001 s; a value below 0.05 s becomes 0.0501 s. Returns 1.
int32_t ClampBarLineSpacing(int32_t bar);
