// Merging effect lists (see effect_list_merge.h).
#include "render/effects/effect_list_merge.h"

#include "render/effects/effect_application.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_list_copies.h"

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

}  // namespace

bool DLEffectListMerge(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries,
                       LayerIdList** companions, uint16_t* count, uint16_t* capacity, int32_t mode, bool soundsOnly,
                       float start, float end) {
    if (entries == nullptr || count == nullptr || capacity == nullptr) return false;
    const uint32_t onlyType = soundsOnly ? kEffectTypeSound : kCopyEveryEffectType;
    if (EffectListCopyCount(source, sourceCount, onlyType) == 0) return true;
    if (mode == kEffectMergeReplace) EffectListFree(entries, companions, count, capacity);
    if (mode == kEffectMergeKeepSounds) KeepOnlySounds(entries, companions, count, capacity);
    return EffectListAppendCopies(source, sourceCount, entries, companions, count, capacity, onlyType, start, end);
}
