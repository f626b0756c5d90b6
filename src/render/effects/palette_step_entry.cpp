// Effect entries made from one step of a Sound Palette combo (see palette_step_entry.h).
#include "render/effects/palette_step_entry.h"

#include "sounds/effect_type_constants.h"
#include "sounds/palette_entry.h"

// Interim: key, times and zeroed slots; the step's slider values and curves come with the Sound Palette.
bool DLEffectFromPaletteStep(EffectEntry* out, const EffectEntry* parent, const PaletteEntry* palette, uint32_t step,
                             bool constantsOnly, float position) {
    (void)constantsOnly;
    (void)position;
    if (out == nullptr) return false;
    *out = EffectEntry{};
    if (palette == nullptr || palette->steps == nullptr || step >= palette->stepCount) return false;
    out->key = palette->steps[step].key;
    out->start = parent != nullptr ? parent->start : -1.0f;
    out->end = parent != nullptr ? parent->end : -1.0f;
    return EffectEntryAllocSlots(out, DLEffectValueCount(EffectKeyType(out->key)), 0);
}
