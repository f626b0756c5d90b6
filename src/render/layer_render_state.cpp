// The render state of a track's layers (see layer_render_state.h).
// Main thread.
#include "render/layer_render_state.h"

#include "document/track_table.h"
#include "render/track_render_state.h"

void DLTrackResetLayerRenderState(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    DLTrackInvalidateRender(0, resolved);
}
