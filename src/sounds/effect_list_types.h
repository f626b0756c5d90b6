// Which effect types and keys an effect list holds: a type counts also when a combo of the list holds a
// step of it (through nested combos), as the stretch and the layer sounds ask; a key counts only as a
// whole 64-bit key of the list's own entries. Relies on document/effects/effect_entry.h and the palette
// table (document/effects/palette_entry.h) for the combos' steps. Reads only; any thread under the lock that
// guards the list (the palette table changes on the main thread only).
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Whether one of the count entries has the effect type (the low 16 bits of its key), or is a combo
// whose palette entry holds a step of that type, looked for through nested combos. False for null
// entries or a count of 0.
bool DLEffectListHasType(const EffectEntry* entries, uint16_t count, uint32_t type);

// Whether one of the count entries has exactly the key (all 64 bits). False for null entries or a
// count of 0.
bool DLEffectListHasKey(const EffectEntry* entries, uint16_t count, EffectKey key);
