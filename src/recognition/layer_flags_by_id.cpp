// Layer flags by id (see layer_flags_by_id.h).
#include "recognition/layer_flags_by_id.h"

#include "document/track_table.h"
#include "recognition/layer_operations.h"

uint32_t InstrumentTypeClassFlags(uint16_t /*typeId*/) { return 0; }

uint32_t DLLayerFlagsById(uint16_t layerId, int32_t track) {
    if (track < 0) track = DLCurrentTrack;
    // Tested after the replacement above, so a negative current track is caught as well and falls
    // through to the type's class flags.
    if (track >= 0 && static_cast<uint32_t>(track) < kMaxTracks) {
        const DLTrack& record = DLTracks[track];
        if (record.tables != nullptr) {
            // The first layer with the id wins.
            for (uint32_t k = 0; k < record.layerCount && k < kMaxTrackLayers; ++k) {
                if (record.tables->layers[k].id == layerId) return record.tables->layers[k].flags;
            }
        }
    }
    return InstrumentTypeClassFlags(layerId);
}
