// The render state of a track's layers: each layer's master level, which the mixer applies to every
// note of the layer. A track whose content is created, opened or fepped starts with every layer at
// unity. Relies on document/tracks/track_table.h and document/tracks/track_change_mark.h. Main thread.
#pragma once

#include <cstdint>

// Sets the master level of each layer of the track (-1 = current) to 0 (unity) and marks the track's
// Fep or FepCut as changed (DLTrackMarkChanged (0, track)). Nothing when the index names no loaded
// track.
void DLTrackResetLayerRenderState(int32_t track);
