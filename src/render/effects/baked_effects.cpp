// What a bake leaves of a body's own effect list (see baked_effects.h).
#include "render/effects/baked_effects.h"

#include <cstdint>
#include <cstdlib>

#include "document/effect_type_constants.h"
#include "document/effects/effect_list.h"
#include "document/notes/note_data.h"
#include "render/effects/effect_class_tests.h"

// Walks the effect list once, either removing an entry or settling its values, then frees the step
// array and clears its pointer.
void DLDropBakedEffects(DLNoteData* body) {
    if (body == nullptr) return;
    for (uint32_t i = 0; body->effects != nullptr && i < body->effectCount;) {
        EffectEntry& entry = body->effects[i];
        if (DLEffectChangesNoteData(entry.key)) {
            // The index stays put, because the next entry has moved into slot i; advancing would
            // skip it.
            EffectListRemoveEntry(body->effects, nullptr, &body->effectCount, i);
            continue;
        }
        // Values are copied only when both slot arrays exist; the other fields of a base slot stay
        // as they are.
        if (entry.currentSlots != nullptr && entry.baseSlots != nullptr) {
            const uint32_t n = DLEffectValueCount(EffectKeyType(entry.key));
            for (uint32_t k = 0; k < n; ++k) entry.baseSlots[k].value = entry.currentSlots[k].value;
        }
        ++i;
    }
    std::free(body->stepArray);
    body->stepArray = nullptr;
}
