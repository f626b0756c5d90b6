// Sound Palette items as the effect engine sees them (see palette_entry.h). No state of its own.
#include "sounds/palette_entry.h"

// Interim: no palette table yet; every lookup finds nothing.
const PaletteEntry* PaletteEntryFind(EffectKey key) {
    (void)key;
    return nullptr;
}

float PaletteEntrySliderValue(EffectKey key, uint32_t slider, uint32_t mode, float position) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry == nullptr || slider >= entry->sliderCount || slider >= kPaletteSliderLimit) return 0.0f;
    const PaletteSlider& record = entry->sliders[slider];
    float deflection = position;
    if (record.defaultPosition == 0.5f) deflection = mode == 0 ? position * 2.0f : (position - 0.5f) * 2.0f;
    return deflection * record.scale;
}
