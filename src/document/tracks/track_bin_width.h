// The frequency step of one spectral bin of a track's analysis, from the track's source sample rate
// and analysis frame size. Relies on document/tracks/track_table.h for the track's fields. Reads only; any
// thread that may read the track record.
#pragma once

#include <cstdint>

// The frequency step of one spectral bin of the track, in Hz: sample rate / (2 x frame size).
// track: an index, negative = the current track. 0 when the index names no track or the track's
// analysis is not prepared (frame size 0).
float DLTrackBinWidth(int32_t track);
