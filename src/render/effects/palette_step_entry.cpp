// Effect entries made from one step of a Sound Palette combo (see palette_step_entry.h).
#include "render/effects/palette_step_entry.h"

#include "render/effects/effect_class_tests.h"
#include "sounds/effect_type_constants.h"
#include "sounds/palette_entry.h"

bool DLEffectFromPaletteStep(EffectEntry* out, const EffectEntry* parent, const PaletteEntry* palette, uint32_t step,
                             bool constantsOnly, float position) {
    (void)constantsOnly;
    if (out == nullptr) return false;
    *out = EffectEntry{};
    if (palette == nullptr || palette->steps == nullptr || step >= palette->stepCount) return false;
    out->key = palette->steps[step].key;
    out->start = parent != nullptr ? parent->start : -1.0f;
    out->end = parent != nullptr ? parent->end : -1.0f;
    const uint32_t type = EffectKeyType(out->key);
    const uint32_t valueCount = DLEffectValueCount(type);
    if (!EffectEntryAllocSlots(out, valueCount, 0)) return false;

    const float parentConstant =
        parent != nullptr && parent->currentSlots != nullptr ? parent->currentSlots[0].value : 0.0f;
    const float comboPosition = position >= 0.0f ? position : parentConstant / 100.0f;
    const uint32_t sliders = DLEffectSliderCount(type);
    float positions[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t k = 0; k < 3; ++k) {
        float at = k < sliders ? comboPosition : 1.0f;
        if (type == kEffectHarmony && k == 0 && position < 0.0f && parentConstant != 0.0f) at = 1.0f;
        positions[k] = PaletteStepValueAt(palette, step, k, at);
    }
    float values[3] = {0.0f, 0.0f, 0.0f};
    PaletteEntryScaleSliders(out->key, &values[0], &values[1], &values[2], true, positions[0], positions[1],
                             positions[2]);
    for (uint32_t k = 0; k < valueCount && k < 3; ++k) {
        out->currentSlots[k].value = values[k];
        out->baseSlots[k].value = values[k];
    }
    // Interim: the step's value curves and the parent's envelope are not carried into envelopes yet;
    // the entry holds the step's constants at the combo's position.
    return true;
}
