// The neutral value of an effect parameter: the value at which a slot of an effect entry changes
// nothing, from which offsets given to effect edits are measured. Fixed by type and slot; no state;
// any thread.
#pragma once

#include <cstdint>

// 2.0 for slot 0 of Harmony (type 0: two voices, the note and itself), 0.0 for every other type and
// slot.
float EffectNeutralValue(uint32_t type, uint32_t slot);
