// The key of a track at its start and at its end, as the music recognition estimates it from two
// windows of the track; project files store both with each track header and the FepList shows them.
// The key detector itself belongs to notation, which installs it as a hook at start-up; without it
// both estimates stay 0. Relies on document/tracks/track_table.h and document/tracks/track_extent.h.
// Main thread, with the edit lock held by the caller.
#pragma once

#include <cstdint>

// The key detector: writes the two candidate masks of the notes of the track between start and end
// (seconds) into masks[0..1]; tonic and major are optional outputs.
using KeyDetectionHook = int32_t (*)(uint16_t* masks, int32_t track, uint8_t* tonic, uint8_t* major, float start,
                                     float end);

// Installs the key detector and returns the previous one; an estimate while none is installed stops the
// program. Start-up, main thread.
KeyDetectionHook SetKeyDetectionHook(KeyDetectionHook hook);

// Writes the key estimate at the track's start and at its end, each the two 16-bit masks of the key
// detector (both 0: no estimate). track: an index, -1 = current. With d the track's duration, above
// 30 s the windows are [10, w] and [d - w, d - 10] with w = max(20, 0.25 d); otherwise both are
// [0.333 d, 0.667 d]. Both results are cleared first and stay 0 for an invalid track. Either output
// may be null.
void DLEstimateStartEndKey(int32_t track, uint16_t* startKey, uint16_t* endKey);
