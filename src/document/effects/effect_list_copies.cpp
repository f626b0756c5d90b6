// Deep copies of effect entries (see effect_list_copies.h): one entry's slots and envelopes copied into
// storage of its own, and the appending of such copies to a list. Relies on the value counts of the
// effect types and the list storage of document/effects/effect_list.h. Takes no lock.
#include "document/effects/effect_list_copies.h"

#include <cstring>

#include "document/effect_type_constants.h"
#include "document/effects/effect_list.h"

namespace {

bool Wanted(const EffectEntry& entry, uint32_t onlyType) {
    return onlyType == kCopyEveryEffectType || EffectKeyType(entry.key) == onlyType;
}

// Makes destination a deep copy of source (its own heap slots and envelopes).
bool CopyEntry(const EffectEntry& source, EffectEntry& destination) {
    std::memset(&destination, 0, sizeof destination);
    destination.key = source.key;
    destination.start = source.start;
    destination.end = source.end;
    destination.bandTop = source.bandTop;
    destination.bandBottom = source.bandBottom;
    const uint32_t n = DLEffectValueCount(EffectKeyType(source.key));
    if (!EffectEntryAllocSlots(&destination, n, 0)) return false;
    // An entry that never had slots copies as zeroed slots.
    const bool copied =
        (source.currentSlots == nullptr || EffectSlotsCopy(source.currentSlots, destination.currentSlots, n, false)) &&
        (source.baseSlots == nullptr || EffectSlotsCopy(source.baseSlots, destination.baseSlots, n, false));
    if (!copied) DLEffectEntryFree(&destination);
    return copied;
}

}  // namespace

uint32_t EffectListCopyCount(const EffectEntry* source, uint16_t sourceCount, uint32_t onlyType) {
    if (source == nullptr) return 0;
    uint32_t n = 0;
    for (uint32_t i = 0; i < sourceCount; ++i) n += Wanted(source[i], onlyType) ? 1 : 0;
    return n;
}

bool EffectListAppendCopies(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries,
                            LayerIdList** companions, uint16_t* count, uint16_t* capacity, uint32_t onlyType,
                            float start, float end) {
    if (entries == nullptr || count == nullptr || capacity == nullptr) return false;
    const uint32_t n = EffectListCopyCount(source, sourceCount, onlyType);
    if (n == 0) return true;
    if (!EffectListReserve(entries, companions, *count, capacity, n)) return false;
    for (uint32_t i = 0; i < sourceCount; ++i) {
        if (!Wanted(source[i], onlyType)) continue;
        EffectEntry& copy = (*entries)[*count];
        if (!CopyEntry(source[i], copy)) return false;
        if (start >= 0.0f) copy.start = start;
        if (end >= 0.0f) copy.end = end;
        if (companions != nullptr && *companions != nullptr) (*companions)[*count] = LayerIdList{};
        ++*count;
    }
    return true;
}
