// The flags word of a track's layer looked up by its id, and the instrument class bits it carries:
// the drum class (drum and percussion layers) and the percussion class among them. Relies on
// document/track_table.h and recognition/layer_operations.h. Reads only; main thread or under the
// edit lock.
#pragma once

#include <cstdint>

// Class bits of a layer's (and an instrument type's) flags word.
constexpr uint32_t kLayerClassDrum = 0x10000;        // drum and percussion layers
constexpr uint32_t kLayerClassPercussion = 0x20000;  // percussion layers among the drum class

// The class flags of an instrument type: 0x30000 for the percussion class, 0x10000 for the drum
// class, 0 otherwise.
// Interim: the built-in instrument types are not defined yet, so every type gives 0.
uint32_t InstrumentTypeClassFlags(uint16_t typeId);

// The flags of the layer with that id in the track (-1 = current), else the instrument type's default
// flags (its class flags).
// Interim: a type's default flags are only its class flags, which are 0 until the built-in types exist.
uint32_t DLLayerFlagsById(uint16_t layerId, int32_t track);
