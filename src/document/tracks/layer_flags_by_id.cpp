// Layer flags by id (see layer_flags_by_id.h).
#include "document/tracks/layer_flags_by_id.h"

#include "document/tracks/instrument_definition_table.h"
#include "document/tracks/layer_operations.h"

// Takes the flags from the track's own layer first, so a 0 there is final; only a missing layer
// falls back to its definition, and an unnamed definition gives 0.
uint32_t DLLayerFlagsById(uint16_t layerId, int32_t track) {
    if (const DLLayer* layer = DLLayerById(layerId, track); layer != nullptr) return layer->flags;
    const uint16_t id = layerId == kLayerZeroId ? 0 : layerId;
    if (id >= kInstrumentTypeCount) return 0;
    const InstrumentDefinition& definition = InstrumentDefinitionTable[id];
    return definition.name != nullptr ? definition.flags : 0;
}
