// Steps of Sound Palette combos and presets as effect application reads them: whether a step acts at a
// slider position of its combo. Relies on sounds/palette_entry.h. No state; readers under the caller's
// lock.
#pragma once

#include <cstdint>

struct PaletteEntry;

// True when step (0-based) of the palette item acts at position (0..1): the step adds sound and is not
// the last step, or one of its values at the position lies more than 0.005 from its neutral value.
// False for a step index outside the item.
// Interim: steps keep no point lists or defaults yet; a value is current value x position, against 0.
bool PaletteStepIsActive(const PaletteEntry* palette, uint32_t step, float position);
