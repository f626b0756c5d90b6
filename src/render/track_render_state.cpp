// Whether a track's rendered audio is up to date (see track_render_state.h).
#include "render/track_render_state.h"

uint32_t TrackRenderInvalidations = 0;

void DLTrackInvalidateRender(uint32_t flag, int32_t track) {
    (void)flag;
    (void)track;
    // Interim: counts the request until the mixer keeps rendered tracks.
    ++TrackRenderInvalidations;
}
