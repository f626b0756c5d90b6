// Stem assignment of layers: which of the four stems (vocals, bass, other, drums) a layer belongs to
// when a file does not say. Relies on recognition/layer_operations.h. Keeps no state; any thread that
// owns the layer record.
#pragma once

#include <cstdint>

struct DLLayer;

// Stem classes of DLLayer::stem, in stem order.
constexpr uint16_t kStemVocals = 0;
constexpr uint16_t kStemBass = 1;
constexpr uint16_t kStemOther = 2;
constexpr uint16_t kStemDrums = 3;

// Sets the layer's stem from its name: "voice" or "vocal" gives vocals, "bass" or "tuba" bass, a drum
// or percussion word drums, anything else other (compared without case). Null is allowed.
// Interim: the name alone decides; the instrument type's own class is not looked up yet.
void DLLayerDefaultStem(DLLayer* layer);
