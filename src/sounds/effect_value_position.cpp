// The colour of track-level effects (see effect_value_position.h). Reads the current track's layer
// colours. Main thread.
#include "sounds/effect_value_position.h"

#include "recognition/layer_display.h"
#include "recognition/layer_operations.h"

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
