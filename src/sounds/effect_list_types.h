// Which effect types an effect list holds, as the stretch asks of a note's body ("Fit To Bars" keeps a
// note's length). Relies on render/effects/effect_entry.h. Reads only; any thread under the lock that
// guards the list.
#pragma once

#include <cstdint>

struct EffectEntry;

// Whether one of the count entries has the effect type (the low 16 bits of its key). False for null
// entries.
// Interim: the sounds inside combo entries are not looked into; only the list's own entries count.
bool DLEffectListHasType(const EffectEntry* entries, uint16_t count, uint32_t type);
