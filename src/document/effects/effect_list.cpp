// Effect lists as data: making room, finding, removing and releasing (see effect_list.h).
#include "document/effects/effect_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/effect_type_constants.h"
#include "document/notes/note_data.h"
#include "document/effects/effect_neutrality.h"

namespace {

// The effect type whose removal hands every other entry its base constants back.
constexpr uint32_t kTypeBaseRestore = 14;

// Grows one array of a list to newCount elements of size bytes, zeroing from index count on.
void* GrowZeroed(void* array, uint32_t count, uint32_t newCount, size_t size) {
    void* grown = std::realloc(array, size_t{newCount} * size);
    if (grown == nullptr) return nullptr;
    std::memset(static_cast<uint8_t*>(grown) + size_t{count} * size, 0, size_t{newCount - count} * size);
    return grown;
}



// EffectListRemoveAt; returns how many entries before index were removed with it.
uint32_t RemoveAtCounting(EffectEntry* entries, LayerIdList** companions, uint16_t* count, int32_t index) {
    if (entries == nullptr || count == nullptr || index < 0 || index >= *count) return 0;
    LayerIdList* companionArray = companions != nullptr ? *companions : nullptr;
    uint32_t target = static_cast<uint32_t>(index);
    uint32_t removedBefore = 0;
    if (EffectKeyType(entries[target].key) == kTypeBaseRestore) {
        for (uint32_t j = 0; j < *count;) {
            EffectEntry& other = entries[j];
            if (j == target || EffectKeyType(other.key) == kTypeBaseRestore) {
                ++j;
                continue;
            }
            const uint32_t n = DLEffectValueCount(EffectKeyType(other.key));
            if (other.currentSlots != nullptr && other.baseSlots != nullptr) {
                for (uint32_t k = 0; k < n; ++k) other.currentSlots[k].value = other.baseSlots[k].value;
            }
            if (EffectEntryIsActive(&other)) {
                ++j;
                continue;
            }
            EffectListRemoveEntry(entries, companionArray, count, j);
            if (j < target) {
                --target;
                ++removedBefore;
            }
        }
    }
    EffectListRemoveEntry(entries, companionArray, count, target);
    return removedBefore;
}

}  // namespace

void EffectListRemoveEntry(EffectEntry* entries, LayerIdList* companions, uint16_t* count, uint32_t i) {
    DLEffectEntryFree(&entries[i]);
    const uint32_t later = *count - i - 1;
    std::memmove(&entries[i], &entries[i + 1], sizeof(EffectEntry) * later);
    std::memset(&entries[*count - 1], 0, sizeof(EffectEntry));
    if (companions != nullptr) {
        std::free(companions[i].layerIds);
        std::memmove(&companions[i], &companions[i + 1], sizeof(LayerIdList) * later);
        std::memset(&companions[*count - 1], 0, sizeof(LayerIdList));
    }
    --*count;
}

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

void EffectListFree(EffectEntry** entries, LayerIdList** companions, uint16_t* count, uint16_t* capacity) {
    // Only entries in use own anything; a count the capacity cannot hold is not trusted past it.
    uint32_t used = count != nullptr ? *count : 0;
    if (capacity != nullptr && *capacity != 0) used = std::min<uint32_t>(used, *capacity);
    if (entries != nullptr && *entries != nullptr) {
        for (uint32_t i = 0; i < used; ++i) DLEffectEntryFree(&(*entries)[i]);
    }
    if (companions != nullptr && *companions != nullptr) {
        for (uint32_t i = 0; i < used; ++i) std::free((*companions)[i].layerIds);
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

int32_t EffectListFind(const EffectEntry* entries, uint16_t count, EffectKey key) {
    if (entries == nullptr) return -1;
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].key == key) return static_cast<int32_t>(i);
    }
    return -1;
}

void EffectListRemoveAt(EffectEntry* entries, LayerIdList** companions, uint16_t* count, int32_t index) {
    RemoveAtCounting(entries, companions, count, index);
}

void EffectListRemoveKey(EffectEntry* entries, LayerIdList** companions, uint16_t* count, EffectKey key) {
    if (entries == nullptr || count == nullptr) return;
    for (uint32_t i = 0; i < *count;) {
        if (entries[i].key != key) {
            ++i;
            continue;
        }
        // The place a removal freed is examined again; entries a type-14 removal took from before it
        // move the rest further down.
        i -= RemoveAtCounting(entries, companions, count, static_cast<int32_t>(i));
    }
}

void DLNoteDataRemoveEffectAt(DLNoteData* body, int32_t index) {
    if (body == nullptr) return;
    EffectListRemoveAt(body->effects, nullptr, &body->effectCount, index);
}

int32_t DLNoteDataFindEffect(const DLNoteData* body, EffectKey key) {
    if (body == nullptr) return -1;
    return EffectListFind(body->effects, body->effectCount, key);
}
