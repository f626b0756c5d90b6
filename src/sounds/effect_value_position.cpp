// Value positions and the colour of track-level effects (see effect_value_position.h). Reads the
// palette entry's sliders and the current track's layer colours. Main thread.
#include "sounds/effect_value_position.h"

#include <algorithm>

#include "recognition/layer_display.h"
#include "recognition/layer_operations.h"
#include "sounds/palette_entry.h"

RGBColor EffectLayersColour(const uint16_t* layerIds, uint16_t count) {
    if (layerIds == nullptr || count == 0) return kEffectDefaultColour;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t n = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (DLLayerById(layerIds[i], -1) == nullptr) continue;
        const RGBColor c = DLLayerColourById(layerIds[i]);
        red += c.red;
        green += c.green;
        blue += c.blue;
        ++n;
    }
    if (n == 0) return RGBColor{0, 0, 0};
    return RGBColor{static_cast<uint16_t>(red / n), static_cast<uint16_t>(green / n), static_cast<uint16_t>(blue / n)};
}

float EffectValuePosition(const EffectEntry* entry, const PaletteEntry* palette, uint32_t index, bool /*percussion*/,
                          const float* values, bool /*useDefault*/) {
    if (entry == nullptr || palette == nullptr || index >= palette->sliderCount || index >= kEffectValueSlotLimit) {
        return 0.0f;
    }
    const PaletteSlider& slider = palette->sliders[index];
    if (slider.fullScale == 0.0f) return 0.0f;
    float value = 0.0f;
    if (values != nullptr) {
        value = values[index];
    } else if (entry->currentSlots != nullptr) {
        value = entry->currentSlots[index].value;
    }
    const float position = slider.neutral == 0.5f ? value * 0.5f / slider.fullScale + 0.5f : value / slider.fullScale;
    return std::clamp(position, 0.0f, 1.0f);
}
