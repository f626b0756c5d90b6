// Tests on effect keys (see effect_key.h). No state.
#include "render/effects/effect_key.h"

#include "document/effects/palette_entry.h"

namespace {

// Combos nest at most this deep; a deeper (or cyclic) nesting answers no.
constexpr uint32_t kComboDepthLimit = 8;

bool KeyAppliesToPercussion(EffectKey key, uint32_t depth) {
    const uint32_t type = EffectKeyType(key);
    if (type != kEffectTypeCombo) return EffectTypeAppliesToPercussion(type);
    // A plain type has already been answered above, so the limit stops only combos: those at
    // depths 0 to 7 are opened, one met at depth 8 counts as not applying. This ends the recursion
    // when a combo contains itself.
    if (depth >= kComboDepthLimit) return false;
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry == nullptr || entry->steps == nullptr) return false;
    for (uint32_t s = 0; s < entry->stepCount; ++s) {
        // One applicable step settles the answer; a step that answers false, even because it is
        // nested too deep, leaves the later steps to be tried.
        if (KeyAppliesToPercussion(entry->steps[s].key, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool EffectTypeAppliesToPercussion(uint32_t type) {
    switch (type) {
        case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 14: case 17: case 18:
        case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 32:
        case 33: case 34: case 48: case 49: case 50: case 51: case 54: case 224:
            return true;
        default:
            return false;
    }
}

bool EffectKeyAppliesToPercussion(EffectKey key) { return KeyAppliesToPercussion(key, 0); }
