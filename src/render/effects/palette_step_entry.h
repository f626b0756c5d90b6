// Effect entries made from one step of a Sound Palette combo, so that a combo's effects can be
// applied, voiced and baked like entries of their own. Relies on document/effects/effect_entry.h and
// document/effects/palette_entry.h. Main thread or a render task, under the caller's lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct PaletteEntry;

// Builds *out from step of the palette item: the step's key, the parent's time range, heap value
// slots, and the step's values at position (negative: the parent's first constant / 100; 1 for
// Harmony's first slider while that constant is not 0). Without constantsOnly, and for a parent with
// a time range, the step's value curves and the parent's envelope become envelopes, so that the entry
// follows position(t) x (the step's value + its curve) with position(t) the parent's value / 100 there. Returns true when out has its slots; false (out without slots) when
// step is outside the item or storage cannot be had.
bool DLEffectFromPaletteStep(EffectEntry* out, const EffectEntry* parent, const PaletteEntry* palette, uint32_t step,
                             bool constantsOnly, float position);
