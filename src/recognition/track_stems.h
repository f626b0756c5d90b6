// The four stems of a track (Vocals, Bass, Other, Drums): their default names and colours, given to a
// new track and to a track read from a file that stores no stems. Relies on document/track_table.h.
// Main thread.
#pragma once

#include <cstdint>

// Gives the track (-1 = current) its four stems with the default names and colours; nothing for a bad
// track or when its tables cannot be made.
// Interim: the colours are fixed choices of ours; the stems' instrument-class defaults come with the
// layer operations.
void DLTrackDefaultStems(int32_t track);
