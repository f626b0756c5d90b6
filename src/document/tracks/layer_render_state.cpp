// The render state of a track's layers (see layer_render_state.h). Main thread.
#include "document/tracks/layer_render_state.h"

#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_table.h"

// Sets the level of each table layer to 0, which is unity gain, leaving band levels and flags
// alone. The change mark follows even when the track has no tables.
void DLTrackResetLayerRenderState(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    DLTrack* record = &DLTracks[resolved];
    if ((record->flags & kTrackSlotInUse) == 0) return;
    if (record->tables != nullptr) {
        for (uint16_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) record->tables->layers[i].level = 0;
    }
    DLTrackMarkChanged(0, resolved);
}
