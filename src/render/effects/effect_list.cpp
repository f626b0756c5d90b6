// Effect lists as data: making room in a list and releasing it (see effect_list.h).
#include "render/effects/effect_list.h"

#include <cstdlib>
#include <cstring>

namespace {

// Grows one array of a list to newCount elements of size bytes, zeroing from index count on.
void* GrowZeroed(void* array, uint32_t count, uint32_t newCount, size_t size) {
    void* grown = std::realloc(array, size_t{newCount} * size);
    if (grown == nullptr) return nullptr;
    std::memset(static_cast<uint8_t*>(grown) + size_t{count} * size, 0, size_t{newCount - count} * size);
    return grown;
}

}  // namespace

bool EffectListReserve(EffectEntry** entries, LayerIdList** companions, uint16_t count, uint16_t* capacity,
                       uint32_t extra) {
    if (entries == nullptr || capacity == nullptr) return false;
    const uint32_t wanted = uint32_t{count} + extra;
    if (wanted <= *capacity) return true;
    if (wanted > kEffectListLimit) return false;
    // An empty list starts from nothing: its arrays are zeroed whole.
    const uint32_t kept = *capacity == 0 ? 0 : count;
    auto* grownEntries = static_cast<EffectEntry*>(GrowZeroed(*entries, kept, wanted, sizeof(EffectEntry)));
    if (grownEntries == nullptr) return false;
    *entries = grownEntries;
    if (companions != nullptr) {
        // A list whose companions were never made gets them zeroed whole.
        const uint32_t keptCompanions = *companions == nullptr ? 0 : kept;
        auto* grownCompanions =
            static_cast<LayerIdList*>(GrowZeroed(*companions, keptCompanions, wanted, sizeof(LayerIdList)));
        // The entries array may have moved and grown; with the old capacity the list is still whole.
        if (grownCompanions == nullptr) return false;
        *companions = grownCompanions;
    }
    *capacity = static_cast<uint16_t>(wanted);
    return true;
}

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
