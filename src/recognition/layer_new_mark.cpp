// The reveal mark (see layer_new_mark.h). Main thread.
#include "recognition/layer_new_mark.h"

#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"

void LayerRequestReveal(uint32_t index) {
    DLTrack* track = DLTrackRecord(-1);
    // An index equal to the layer count is refused too, since records from there on hold no layer.
    if (track == nullptr || track->tables == nullptr || index >= track->layerCount) return;
    track->tables->layers[index].flags |= kLayerNewMark;
}

void LayerRequestRevealById(uint16_t id) {
    // The metronome layer is passed over here, though not by the index form. The lookup covers the
    // current track only, so DLAddLayer calls this just for that track.
    if (DLLayer* layer = DLLayerById(id, -1); layer != nullptr && id != kMetronomeLayerId) layer->flags |= kLayerNewMark;
}
