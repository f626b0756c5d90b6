// Effect lists as data: making room in a list of effect entries and releasing it with its companion
// layer-id lists. A list is {entries, companions or none, count, capacity}, its arrays malloc-family
// allocations, at most kEffectListLimit entries.
// Relies on render/effects/effect_entry.h. Changed under the edit lock.
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

// The most entries one effect list holds.
constexpr uint32_t kEffectListLimit = 256;

// Makes room for extra more entries after the count in use. Nothing changes when count + extra fits
// the capacity. An empty list (capacity 0) gets zeroed arrays of extra entries (and companions, when
// companions is given); otherwise both arrays grow to count + extra with the added part (from index
// count) zeroed, and the capacity becomes count + extra. Returns false, the list as it was, when
// count + extra exceeds kEffectListLimit or an allocation fails.
bool EffectListReserve(EffectEntry** entries, LayerIdList** companions, uint16_t count, uint16_t* capacity,
                       uint32_t extra);

// Frees the entries array and, when companions is given, every companion's layer-id array and the
// companion array; clears both pointers and sets count and capacity to 0. Null addresses and empty
// lists are fine.
void EffectListFree(EffectEntry** entries, LayerIdList** companions, uint16_t* count, uint16_t* capacity);
