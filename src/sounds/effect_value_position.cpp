// Display positions of effect values and the colour of track-level effects (see
// effect_value_position.h). Main thread.
#include "sounds/effect_value_position.h"

#include <algorithm>

#include "document/effect_type_constants.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_neutrality.h"
#include "document/effects/palette_entry.h"

namespace {

// Converts stored effect values to slider positions and averages layer colours for display,
// without changing any entry or layer. A position is found by settling the value first, then the
// full scale and centring, and clamping last. A neutral of exactly this constant is what tells a
// centred slider from a zero-based one.
constexpr float kCentredNeutral = 0.5f;

}  // namespace

float EffectValuePosition(const EffectEntry* entry, const PaletteEntry* palette, uint32_t index, bool percussion,
                          const float* values, bool useDefault) {
    (void)percussion;
    if (entry == nullptr) return 0.0f;
    const uint32_t type = EffectKeyType(entry->key);
    // Decided before any value is read, so an inactive entry shows its type's rest position
    // whatever its slots hold.
    if (useDefault && !EffectEntryIsActive(entry)) return std::clamp(DLEffectDefaultPosition(type, index), 0.0f, 1.0f);
    float value = 0.0f;
    // The caller's values win over the entry's own slots. The index is not checked against either
    // array, so it must be in range; with neither array the value stays 0.
    if (values != nullptr) {
        value = values[index];
    } else if (entry->currentSlots != nullptr) {
        value = entry->currentSlots[index].value;
    }
    float fullScale = DLEffectParamMaximum(type, index);
    bool centred = DLEffectDefaultPosition(type, index) == kCentredNeutral;
    // The palette slider replaces full scale and centring together, so the two cannot come from
    // different sources.
    if (palette != nullptr && palette->sliders != nullptr && index < palette->sliderCount) {
        fullScale = palette->sliders[index].fullScale;
        centred = palette->sliders[index].neutral == kCentredNeutral;
    }
    if (fullScale == 0.0f) return 0.0f;
    // Centred with full scale 24: a value of -12 gives -0.25 + 0.5 = 0.25, and 0 gives 0.5.
    // Zero-based with full scale 100: 25 gives 0.25.
    const float position = centred ? value * 0.5f / fullScale + 0.5f : value / fullScale;
    return std::clamp(position, 0.0f, 1.0f);
}

RGBColor EffectLayersColour(const uint16_t* layerIds, uint16_t count) {
    if (layerIds == nullptr || count == 0) return kEffectDefaultColour;
    // 32 bits are enough: 65535 layers of channel value 65535 sum to 4294836225, just below the
    // limit.
    uint32_t sum[3] = {0, 0, 0};
    uint32_t n = 0;
    for (uint16_t k = 0; k < count; ++k) {
        const DLLayer* layer = DLLayerById(layerIds[k], DLCurrentTrack);
        // Skipped layers do not count in n, so they do not darken the mean; an id listed twice
        // weighs twice.
        if (layer == nullptr || (layer->flags & kLayerHidden) != 0 || (layer->flags & kLayerSelected) == 0) continue;
        sum[0] += layer->colour.red;
        sum[1] += layer->colour.green;
        sum[2] += layer->colour.blue;
        ++n;
    }
    if (n == 0) return RGBColor{0, 0, 0};
    return RGBColor{static_cast<uint16_t>(sum[0] / n), static_cast<uint16_t>(sum[1] / n),
                    static_cast<uint16_t>(sum[2] / n)};
}
