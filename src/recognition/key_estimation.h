// The key of a track at its start and at its end, as the music recognition estimates it from two
// windows of the track; project files store both with each track header and the FepList shows them.
// Relies on document/track_table.h. Main thread, with the edit lock held by the caller.
#pragma once

#include <cstdint>

// Writes the key at the track's start and at its end, each as two 16-bit values (low half first as
// they are stored). track: an index, -1 = current. Either output may be null.
// Interim: no key estimation exists yet; both keys are zeros.
void DLEstimateStartEndKey(int32_t track, uint16_t* startKey, uint16_t* endKey);
