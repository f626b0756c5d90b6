// Changing a track's layer table (see layer_changes.h). Main thread.
#include "recognition/layer_changes.h"

#include <cstring>
#include <string>

#include "document/track_table.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_operations.h"

int32_t DLAddLayer(uint16_t id, bool storeUndo, int32_t track, int32_t copyFromTrack, bool unmuteExisting) {
    // Interim: no undo step, no copied display values and no unmuting yet.
    (void)storeUndo;
    (void)copyFromTrack;
    (void)unmuteExisting;
    if (id == kLayerZeroId) id = 0;
    if (id >= kInstrumentTypeCount) return 1;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 1;
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return 0;
    for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
        if (tables->layers[i].id == id) return 1;
    }
    if (record->layerCount >= kMaxTrackLayers) return 0;
    DLLayer& layer = tables->layers[record->layerCount];
    layer = DLLayer{};
    layer.id = id;
    const char16_t* name = InstrumentTypeName(id);
    if (name != nullptr) {
        size_t length = std::char_traits<char16_t>::length(name);
        if (length > kLayerNameUnits - 1) length = kLayerNameUnits - 1;
        std::memcpy(layer.name, name, length * sizeof(char16_t));
        layer.name[length] = 0;
    }
    ++record->layerCount;
    return 1;
}
