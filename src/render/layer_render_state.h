// The render state of a track's layers: what the mixer keeps per layer between renders. Cleared when a
// track's content is replaced or found unreadable, so that nothing rendered from the old content is
// played. Relies on render/track_render_state.h. Main thread.
#pragma once

#include <cstdint>

// Clears each layer's render state of the track (-1 = current) and marks the track's rendering out of
// date. Nothing for a bad track.
// Interim: layers keep no render state yet; only the track's rendering is marked out of date.
void DLTrackResetLayerRenderState(int32_t track);
