// Merging effect lists (see effect_list_merge.h).
#include "render/effects/effect_list_merge.h"

#include <cstring>

#include "document/effect_type_constants.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_list.h"

namespace {

// Whether an entry sounds: a sound (224) of a non-zero first constant, or a combo one of whose sound
// steps has a non-zero value at the combo's position.
bool EntrySounds(const EffectEntry& entry) {
    if (entry.currentSlots == nullptr) return false;
    const uint32_t type = EffectKeyType(entry.key);
    if (type == kEffectTypeSound) return entry.currentSlots[0].value != 0.0f;
    if (type != kEffectTypeCombo) return false;
    bool sounds = false;
    static constexpr uint32_t kSoundType[] = {kEffectTypeSound};
    DLVisitComboSteps(&entry, kSoundType, 1, kComboStepsConstantsOnly, [](void* context, EffectKey, const EffectEntry* step) {
        if (step != nullptr && step->currentSlots != nullptr && step->currentSlots[0].value != 0.0f) {
            *static_cast<bool*>(context) = true;
        }
    }, &sounds);
    return sounds;
}

void KeepOnlySounds(EffectEntry** entries, LayerIdList** companions, uint16_t* count, uint16_t* capacity) {
    if (*entries == nullptr) return;
    for (uint32_t i = 0; i < *count;) {
        if (EntrySounds((*entries)[i])) {
            ++i;
            continue;
        }
        // A sound entry is never of type 14, so removing here restores no other entry.
        EffectListRemoveAt(*entries, companions, count, static_cast<int32_t>(i));
    }
    if (*count == 0) EffectListFree(entries, companions, count, capacity);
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

bool DLEffectListMerge(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries,
                       LayerIdList** companions, uint16_t* count, uint16_t* capacity, int32_t mode, bool soundsOnly,
                       float start, float end) {
    if (entries == nullptr || count == nullptr || capacity == nullptr) return false;
    uint32_t n = source != nullptr ? sourceCount : 0;
    if (soundsOnly && n != 0) {
        n = 0;
        for (uint32_t i = 0; i < sourceCount; ++i) n += EffectKeyType(source[i].key) == kEffectTypeSound ? 1 : 0;
    }
    if (n == 0) return true;
    if (mode == kEffectMergeReplace) EffectListFree(entries, companions, count, capacity);
    if (mode == kEffectMergeKeepSounds) KeepOnlySounds(entries, companions, count, capacity);
    if (!EffectListReserve(entries, companions, *count, capacity, n)) return false;
    for (uint32_t i = 0; i < sourceCount; ++i) {
        if (soundsOnly && EffectKeyType(source[i].key) != kEffectTypeSound) continue;
        EffectEntry& copy = (*entries)[*count];
        if (!CopyEntry(source[i], copy)) return false;
        if (start >= 0.0f) copy.start = start;
        if (end >= 0.0f) copy.end = end;
        if (companions != nullptr && *companions != nullptr) (*companions)[*count] = LayerIdList{};
        ++*count;
    }
    return true;
}
