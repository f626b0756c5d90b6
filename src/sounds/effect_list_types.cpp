// Effect types and keys of an effect list (see effect_list_types.h).
#include "sounds/effect_list_types.h"

#include "render/effects/effect_key.h"
#include "document/effects/palette_entry.h"

namespace {

// Combos nested deeper than this are not looked into (a combo holding itself ends there).
constexpr uint32_t kComboDepthLimit = 16;

// Depth starts at 0 for a listed combo, so depths 0 to 15 are searched and 16 gives false. A key
// without a palette entry, or an entry without steps, also gives false.
bool ComboHasType(EffectKey key, uint32_t type, uint32_t depth) {
    const PaletteEntry* combo = PaletteEntryFind(key);
    if (combo == nullptr || combo->steps == nullptr || depth >= kComboDepthLimit) return false;
    for (uint16_t s = 0; s < combo->stepCount; ++s) {
        const EffectKey step = combo->steps[s].key;
        // The type is compared before descending, so a search for kEffectTypeCombo matches a
        // nested combo itself.
        if (EffectKeyType(step) == type) return true;
        if (EffectKeyType(step) == kEffectTypeCombo && ComboHasType(step, type, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool DLEffectListHasType(const EffectEntry* entries, uint16_t count, uint32_t type) {
    if (entries == nullptr) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (EffectKeyType(entries[i].key) == type) return true;
        if (EffectKeyType(entries[i].key) == kEffectTypeCombo && ComboHasType(entries[i].key, type, 0)) return true;
    }
    return false;
}

// Compares whole keys and does not look inside combos, so an effect that is only a step of a
// listed combo is not found.
bool DLEffectListHasKey(const EffectEntry* entries, uint16_t count, EffectKey key) {
    if (entries == nullptr) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (entries[i].key == key) return true;
    }
    return false;
}
