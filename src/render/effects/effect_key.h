// Tests on effect keys: which effects may act on percussion notes. A combo (type 240) answers through
// the steps of its Sound Palette item (document/effects/palette_entry.h). No state; main thread or a render task
// reading the palette under the caller's lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The effect type of a combo or preset of the Sound Palette, and of a sound.
constexpr uint32_t kEffectTypeCombo = 240;
constexpr uint32_t kEffectTypeSound = 224;

// True for the types that act on a percussion note: 6, 7, 8, 10 to 14, 17, 18, 23 to 34, 48 to 51, 54
// and 224 (level, pan, time, repair and sound effects); false for the pitch effects, Filter Notes,
// Overtone Level, Fundamental Level and every other type.
bool EffectTypeAppliesToPercussion(uint32_t type);

// EffectTypeAppliesToPercussion of the key's type; a combo is true when any step of its palette item
// is (steps tested in order the same way, nested combos followed), false without a palette item or
// without steps.
bool EffectKeyAppliesToPercussion(EffectKey key);
