// Sound Palette items as the effect engine sees them: the palette entry an effect key names, its
// sliders (current value, neutral position, scale) and its steps (the effects a combo or preset is
// made of), the lookup of an entry by key and the parameter value a slider gives at a position.
// Relies on render/effects/effect_entry.h for EffectKey. Main thread, or readers under the edit lock.
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

// Sliders one palette item or step carries at most.
constexpr uint32_t kPaletteSliderLimit = 3;

// One slider of a palette item, or one value record of a step.
struct PaletteSlider {
    float currentValue;     // the value the slider is set to
    float defaultPosition;  // 0..1; 0.5 marks a centred slider
    float scale;            // parameter value at full deflection
};

// One step of a combo or preset: an effect of its own, named by its key.
struct PaletteStep {
    EffectKey key;
    PaletteSlider values[kPaletteSliderLimit];
    uint8_t valueCount;
};

// One Sound Palette item.
// Interim: only the fields the effect engine reads; slider curves and the rest come with the palette.
struct PaletteEntry {
    EffectKey key;  // u16 effect type, u32 palette id in bits 32-63
    PaletteSlider sliders[kPaletteSliderLimit];
    uint8_t sliderCount;
    PaletteStep* steps;  // the combo's effects in order; null for a plain item
    uint16_t stepCount;
};

// The first palette item whose type equals the key's bits 0-15 and whose id equals bits 32-63, or null.
// Interim: the Sound Palette table does not exist yet, so no key finds an item.
const PaletteEntry* PaletteEntryFind(EffectKey key);

// The parameter value that slider (0..2) of the key's palette item gives at a slider position (0..1):
// for a centred slider the position first becomes (position - 0.5) x 2 (mode 0: position x 2); the
// result is multiplied by the slider's scale. 0 when the key has no palette item or no such slider.
float PaletteEntrySliderValue(EffectKey key, uint32_t slider, uint32_t mode, float position);
