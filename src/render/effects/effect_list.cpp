// Effect lists as data: releasing a list (see effect_list.h).
#include "render/effects/effect_list.h"

#include <cstdlib>

// Interim: entries are plain records; the value slots and envelopes an entry owns are not released.
void EffectListFree(EffectEntry** entries, LayerIdList** companions, uint16_t* count, uint16_t* capacity) {
    if (companions != nullptr && *companions != nullptr) {
        // Only the companions of entries in use own an array: slots past the count may still hold a
        // pointer that moved down when an entry was removed.
        const uint16_t used = count != nullptr ? *count : 0;
        for (uint16_t i = 0; i < used; ++i) {
            std::free((*companions)[i].layerIds);
        }
        std::free(*companions);
        *companions = nullptr;
    }
    if (entries != nullptr) {
        std::free(*entries);
        *entries = nullptr;
    }
    if (count != nullptr) *count = 0;
    if (capacity != nullptr) *capacity = 0;
}
