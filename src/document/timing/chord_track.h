// The chord track of a track: segments of chords over time, each acting on the layers it lists (or on
// every layer). Pitch effects snap notes to the chord in force. Main thread or a render task, reading
// under the caller's lock.
#pragma once

#include <cstdint>

// True when a segment of the track's (-1 = current) chord track that applies to the layer begins at
// or before timeSeconds + 0.001; false for a bad track or an empty chord track.
// The tracks keep no chord track, so this is always false.
bool DLChordTrackActiveAt(int32_t track, uint16_t layerId, float timeSeconds);
