// Effect types of an effect list (see effect_list_types.h).
#include "sounds/effect_list_types.h"

#include "render/effects/effect_entry.h"

bool DLEffectListHasType(const EffectEntry* entries, uint16_t count, uint32_t type) {
    if (entries == nullptr) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (EffectKeyType(entries[i].key) == type) return true;
    }
    return false;
}
