// Neutral and active effect entries (see effect_neutrality.h). No state.
#include "document/effects/effect_neutrality.h"

#include <cmath>

#include "document/effect_neutral_value.h"
#include "document/effect_type_constants.h"

namespace {

// Closer to neutral than this, a constant does not make an entry active.
constexpr float kActiveDistance = 0.001f;

// A distance equal to the tolerance already counts as off neutral, because EffectValuesAreNeutral
// compares with a strict less-than.
float FirstSliderTolerance(uint32_t type) {
    switch (type) {
        case 2: case 3: case 4: case 10: case 11: case 13: case 14: case 26: case 53: case 54: case 224:
        case 240: case 61440:
            return 2.0f;
        case 1: case 18: case 20:
            return 0.1f;
        case 23: case 25: case 50:
            return 0.02f;
        case 5:
            return 0.5f;
        case 7:
            return 1000.0f;
        case 8:
            return 0.009f;
        case 21:
            return 0.2f;
        case 33:
            return 500.0f;
        case 34:
            return 0.1256637f;
        case 51:
            return 10.0f;
        default:
            return 0.75f;
    }
}

float SecondSliderTolerance(uint32_t type) {
    switch (type) {
        case 1:
            return 0.25f;
        case 17:
            return 2.0f;
        case 20:
            return 0.1f;
        case 27:
            return 0.01f;
        case 28: case 29: case 30: case 31:
            return 1.0f;
        default:
            return 0.75f;
    }
}

}  // namespace

// Only the first two sliders have tolerances by type; for type 1 the results are 0.1, 0.25 and
// then 0.75 for slider 2 or above.
float EffectSliderTolerance(uint32_t type, uint32_t slider) {
    if (slider == 0) return FirstSliderTolerance(type);
    if (slider == 1) return SecondSliderTolerance(type);
    return 0.75f;
}

// The array must hold at least the type's slider count; a null array counts as neutral.
bool EffectValuesAreNeutral(EffectKey key, const float* values) {
    if (values == nullptr) return true;
    const uint32_t type = EffectKeyType(key);
    const uint32_t sliders = DLEffectSliderCount(type);
    for (uint32_t k = 0; k < sliders; ++k) {
        // Unset values don't affect the result, so an entry with only unset values is neutral.
        if (EffectValueIsUnset(values[k])) continue;
        // The negated less-than makes a NaN distance count as not neutral.
        if (!(std::fabs(values[k] - EffectNeutralValue(type, k)) < EffectSliderTolerance(type, k))) return false;
    }
    return true;
}

// With constantsOnly, an envelope on a value slot rules out neutrality whatever the constants are;
// without it, envelopes are ignored and the constants alone decide.
bool EffectEntryIsNeutral(const EffectEntry* entry, bool constantsOnly) {
    if (entry == nullptr || entry->currentSlots == nullptr) return true;
    const uint32_t type = EffectKeyType(entry->key);
    const uint32_t n = DLEffectValueCount(type);
    float constants[kEffectValueSlotLimit] = {};
    for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) {
        if (constantsOnly && entry->currentSlots[k].envelope != nullptr) return false;
        constants[k] = entry->currentSlots[k].value;
    }
    return EffectValuesAreNeutral(entry->key, constants);
}

// This is not the inverse of EffectEntryIsNeutral: a type 2 entry whose first constant is 1.0 off
// neutral is within the tolerance of 2.0, yet beyond 0.001, so it can be both neutral and active.
// Unset values get no special treatment here.
bool EffectEntryIsActive(const EffectEntry* entry) {
    if (entry == nullptr || entry->currentSlots == nullptr) return false;
    const uint32_t type = EffectKeyType(entry->key);
    const uint32_t sliders = DLEffectSliderCount(type);
    for (uint32_t k = 0; k < sliders; ++k) {
        const EffectSlot& slot = entry->currentSlots[k];
        if (std::fabs(slot.value - EffectNeutralValue(type, k)) > kActiveDistance) return true;
        if (slot.envelope != nullptr) return true;
    }
    return false;
}

// Turns offsets from neutral into absolute values in place, so a second call would add the neutral
// value again.
void EffectValuesAddNeutral(EffectKey key, float* values) {
    if (values == nullptr) return;
    const uint32_t type = EffectKeyType(key);
    const uint32_t n = DLEffectValueCount(type);
    for (uint32_t k = 0; k < n; ++k) {
        // Unset values are left alone, since adding to them could make them look like set ones.
        if (!EffectValueIsUnset(values[k])) values[k] += EffectNeutralValue(type, k);
    }
}
