// Random keys and scales for the selected scale segments of the current Fep, drawn anew at every loop
// pass of playback. Relies on the track's scale list. Playback thread (at a loop wrap, under the
// render-cache lock) or main thread.
#pragma once

#include <cstdint>

// Gives the selected scale segments of the track (-1 = current) a random key and scale.
// Interim: scale segments carry no selection yet, so nothing changes.
void RandomizeScales(int32_t track);
