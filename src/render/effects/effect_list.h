// Effect lists as data: releasing a list of effect entries with its companion layer-id lists.
// A list is {entries, companions or none, count, capacity}, its arrays malloc-family allocations.
// Relies on render/effects/effect_entry.h. Changed under the edit lock.
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

// Frees the entries array and, when companions is given, every companion's layer-id array and the
// companion array; clears both pointers and sets count and capacity to 0. Null addresses and empty
// lists are fine.
void EffectListFree(EffectEntry** entries, LayerIdList** companions, uint16_t* count, uint16_t* capacity);
