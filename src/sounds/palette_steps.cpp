// Steps of Sound Palette combos (see palette_steps.h).
#include "sounds/palette_steps.h"

#include <cmath>

#include "render/effects/effect_entry.h"
#include "sounds/effect_type_constants.h"
#include "sounds/palette_entry.h"

bool PaletteStepIsActive(const PaletteEntry* palette, uint32_t step, float position) {
    if (palette == nullptr || palette->steps == nullptr || step >= palette->stepCount) return false;
    const PaletteStep& record = palette->steps[step];
    // The last step gets no such shortcut and is judged by its values.
    if (DLEffectAddsSound(EffectKeyType(record.key)) && step + 1 < palette->stepCount) return true;
    for (uint32_t v = 0; v < record.valueCount && v < kPaletteSliderLimit; ++v) {
        // The absolute value lets negative settings count: -0.1 at position 0.04 gives 0.004,
        // inactive; at position 0.1 it gives 0.01, active.
        if (std::fabs(record.values[v].currentValue * position) > 0.005f) return true;
    }
    return false;
}
