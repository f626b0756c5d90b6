// Steps of Sound Palette combos (see palette_steps.h).
#include "document/effects/palette_steps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/effect_type_constants.h"
#include "document/effects/palette_table.h"

namespace {

// A step changes nothing while its values lie within this distance of their neutral positions.
constexpr float kStepActiveDistance = 0.005f;

constexpr uint32_t kParentListGrowth = 16;

}  // namespace

// Checks come first, then the slider array is built, then room is made, and only then do steps
// move, so each failure returns before the existing steps are touched. Growing or inserting moves
// steps in memory, so step pointers held from before the call must be fetched again.
PaletteStep* PaletteEntryAddStep(PaletteEntry* combo, const char16_t* name, uint32_t iconIndex, uint16_t iconGlyph,
                                 EffectKey key, uint8_t auxFlag, int32_t position) {
    if (combo == nullptr) {
        if (PaletteCount == 0) return nullptr;
        combo = &PaletteTable[PaletteCount - 1];
    }
    if (EffectKeyType(combo->key) != 240) return nullptr;
    const uint32_t type = EffectKeyType(key);
    if (type == 224) {
        if (PaletteEntryFindStep(combo, key) != nullptr) return nullptr;
    } else {
        // The ordinal is the count before the insert, not the place of the step: a step inserted
        // at 0 into a combo of three gets sub-key 3.
        key = MakePaletteKey(type, combo->stepCount, PaletteKeyId(key));
    }
    PaletteSlider* sliders = nullptr;
    uint8_t sliderCount = 0;
    if (!PaletteBuildSliders(type, &sliders, &sliderCount)) return nullptr;
    if (combo->stepCount >= combo->stepCapacity) {
        const uint32_t capacity = combo->stepCount + 1u;
        auto* grown = static_cast<PaletteStep*>(std::realloc(combo->steps, sizeof(PaletteStep) * capacity));
        if (grown == nullptr) {
            // The combo does not own the new sliders yet, so they must be freed here; the old step
            // array is still intact after a failed realloc.
            PaletteFreeSliders(sliders, sliderCount);
            return nullptr;
        }
        std::memset(&grown[combo->stepCount], 0, sizeof(PaletteStep));
        combo->steps = grown;
        combo->stepCapacity = static_cast<uint16_t>(capacity);
    }
    uint32_t at = combo->stepCount;
    // A negative position, or one at or past the count, leaves the append index in place. With
    // three steps, position 1 moves two records up and position 7 appends.
    if (position >= 0 && static_cast<uint32_t>(position) < at) at = static_cast<uint32_t>(position);
    std::memmove(&combo->steps[at + 1], &combo->steps[at], sizeof(PaletteStep) * (combo->stepCount - at));
    PaletteStep* step = &combo->steps[at];
    // After the move this record still holds the bytes of the step that was shifted up, its
    // sliders pointer included. Clearing it keeps two steps from claiming one array.
    std::memset(step, 0, sizeof *step);
    PaletteEntryInit(step, name, iconIndex, iconGlyph, key, auxFlag, sliders, sliderCount);
    ++combo->stepCount;
    return step;
}

PaletteStep* PaletteEntryFindStep(const PaletteEntry* entry, EffectKey key) {
    if (entry == nullptr || entry->steps == nullptr) return nullptr;
    for (uint32_t s = 0; s < entry->stepCount; ++s) {
        if (entry->steps[s].key == key) return &entry->steps[s];
    }
    return nullptr;
}

// Finds the combo by type and id only, while the step must match in its sub-key too, since that is
// what tells steps of one effect apart.
int32_t PaletteStepIndex(EffectKey comboKey, EffectKey stepKey) {
    const PaletteEntry* combo = PaletteEntryFind(comboKey);
    if (combo == nullptr || combo->steps == nullptr) return -1;
    for (uint32_t s = 0; s < combo->stepCount; ++s) {
        if (combo->steps[s].key == stepKey) return static_cast<int32_t>(s);
    }
    return -1;
}

// With neutral 0.5 and a step setting of 0.75, combo position 0.01 gives 0.5025, which is too
// close to count, while position 0.5 gives 0.625 and makes the step active.
bool PaletteStepIsActive(const PaletteEntry* palette, uint32_t step, float position) {
    if (palette == nullptr || palette->steps == nullptr || step >= palette->stepCount) return false;
    const PaletteStep& record = palette->steps[step];
    const uint32_t type = EffectKeyType(record.key);
    // As the last step, a sound-adding type gets no such shortcut and must pass the value or
    // envelope test below.
    if (DLEffectAddsSound(type) && step + 1 < palette->stepCount) return true;
    const uint32_t sliders = DLEffectSliderCount(type);
    // Bounded by both the type's slider count and the record's own, so a step that holds fewer
    // sliders is not read past its end.
    for (uint32_t k = 0; k < sliders && k < record.sliderCount; ++k) {
        const float value = PaletteStepValueAt(palette, step, k, position);
        if (std::fabs(value - record.sliders[k].neutral) > kStepActiveDistance) return true;
        if (record.sliders[k].envelope != nullptr) return true;
    }
    return false;
}

namespace {

bool ListHolds(const EffectKey* list, uint32_t count, EffectKey key) {
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i] == key) return true;
    }
    return false;
}

// Returns false when the list could not grow (the search then stops).
bool CollectParents(EffectKey key, EffectKey** list, uint32_t* count, uint32_t* capacity) {
    // Depth first: each newly listed combo is searched for its own parents before the scan goes
    // on. Among combos that hold each other, the starting key itself can end up in the list.
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        const PaletteEntry& entry = PaletteTable[i];
        if (PaletteEntryFindStep(&entry, key) == nullptr || ListHolds(*list, *count, entry.key)) continue;
        if (*count >= *capacity) {
            const uint32_t grownCapacity = *capacity + kParentListGrowth;
            auto* grown = static_cast<EffectKey*>(std::realloc(*list, sizeof(EffectKey) * grownCapacity));
            // The caller's list, count and capacity still describe the old block, which stays
            // valid and owned by the caller.
            if (grown == nullptr) return false;
            *list = grown;
            *capacity = grownCapacity;
        }
        (*list)[(*count)++] = entry.key;
        // A key already listed is never searched again, so combos that hold each other end the walk.
        if (!CollectParents(entry.key, list, count, capacity)) return false;
    }
    return true;
}

}  // namespace

void PaletteCollectParentCombos(EffectKey key, EffectKey** list, uint32_t* count, uint32_t* capacity) {
    if (list == nullptr || count == nullptr || capacity == nullptr) return;
    CollectParents(key, list, count, capacity);
}
