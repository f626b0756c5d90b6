// The flags word of a track's layer looked up by its id, and the instrument class bits it carries:
// the drum class (drum and percussion layers) and the percussion class among them. Relies on
// document/tracks/track_table.h, document/tracks/layer_operations.h and the instrument definition table
// (document/tracks/instrument_definition_table.h). Reads only; main thread or under the edit lock.
#pragma once

#include <cstdint>

// Class bits of a layer's (and an instrument type's) flags word.
constexpr uint32_t kLayerClassDrum = 0x10000;        // drum and percussion layers
constexpr uint32_t kLayerClassPercussion = 0x20000;  // percussion layers among the drum class

// The flags of the layer with that id in the track (-1 = current), else the flags of the id's
// instrument definition, else 0.
uint32_t DLLayerFlagsById(uint16_t layerId, int32_t track);
