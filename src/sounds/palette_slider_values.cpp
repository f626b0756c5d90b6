// Slider values of palette entries and steps (see palette_slider_values.h).
#include "sounds/palette_slider_values.h"

#include <algorithm>
#include <cmath>

#include "document/effect_type_constants.h"
#include "document/effects/effect_neutrality.h"
#include "document/effects/palette_table.h"

namespace {

// Converts between slider positions and parameter values for palette entries and combo steps.
// Positions are what the records store; values are what effect slots hold, and a slider's neutral
// and fullScale define the mapping both ways. PaletteValueToPosition turns values into positions,
// while the copy functions turn stored positions back into slot values.
constexpr float kValueActiveDistance = 0.005f;

template <typename Record>
void CopySliderValues(Record* record, EffectSlot* out, bool withEnvelope) {
    // The caller's out needs a slot for each of the record's sliders.
    if (record == nullptr || out == nullptr) return;
    for (uint32_t k = 0; k < record->sliderCount; ++k) {
        PaletteSlider& slider = record->sliders[k];
        float s = slider.position;
        // A centred slider runs from -1 to 1: position 0.75 with fullScale 12 gives 0.5, so the
        // value is 6.
        if (slider.neutral == 0.5f) s = 2.0f * (slider.position - 0.5f);
        out[k].value = slider.fullScale * s;
        // The envelope is created in the record itself, which is why the record cannot be const.
        // The slot then gets the same pointer, so edits to the curve through either one show in
        // both.
        if (withEnvelope && slider.envelope == nullptr) EffectEnvelopeReserve(&slider.envelope, 0);
        out[k].envelope = slider.envelope;
    }
}

}  // namespace

bool PaletteStepSetPositions(PaletteStep* step, float p0, float p1, float p2) {
    if (step == nullptr || step->sliderCount == 0) return false;
    const float positions[3] = {p0, p1, p2};
    for (uint32_t k = 0; k < step->sliderCount && k < 3; ++k) step->sliders[k].position = positions[k];
    return true;
}

bool PaletteEntrySetStepValues(PaletteStep* step, float value0, float value1, float value2) {
    if (step == nullptr || step->sliderCount == 0) return false;
    const PaletteEntry* palette = PaletteEntryFind(step->key);
    if (palette == nullptr) return false;
    const float values[3] = {value0, value1, value2};
    for (uint32_t k = 0; k < step->sliderCount && k < 3; ++k) {
        // Range and neutral point come from the palette entry, not the step. A step slider the
        // entry lacks gets position 0.
        step->sliders[k].position = PaletteValueToPosition(nullptr, palette, k, false, values, true);
    }
    return true;
}

float PaletteValueToPosition(const EffectEntry* effect, const PaletteEntry* palette, uint32_t slider,
                             bool harmonyDefault, const float* values, bool neutralTest) {
    if (palette == nullptr || slider >= palette->sliderCount) return 0.0f;
    const uint32_t type = EffectKeyType(palette->key);
    float constants[3] = {};
    if (values == nullptr) {
        if (effect == nullptr || effect->currentSlots == nullptr) return 0.0f;
        const uint32_t n = std::min(DLEffectValueCount(EffectKeyType(effect->key)), kEffectValueSlotLimit);
        // Slots the effect type does not use stay 0.
        for (uint32_t k = 0; k < n; ++k) constants[k] = effect->currentSlots[k].value;
        values = constants;
    }
    // Neutrality is judged on the values together, so one slider at its neutral value does not
    // take this path by itself.
    if (neutralTest && EffectValuesAreNeutral(palette->key, values)) return DLEffectDefaultPosition(type, slider);
    const float value = values[slider];
    const float fullScale = palette->sliders[slider].fullScale;
    const float neutral = palette->sliders[slider].neutral;
    // Returns before the clamp, so this position may lie outside 0 to 1. With harmonyDefault the
    // given value is ignored: fullScale 4 gives 0.5.
    if (type == 0 && slider == 0) return harmonyDefault ? 2.0f / fullScale : value / fullScale;
    float position = 0.0f;
    if (neutral == 0.5f) {
        // Inverse of the centred mapping: value 6 with fullScale 12 gives 0.75. A neutral other
        // than 0.5 or 0 leaves the position at 0.
        position = value * 0.5f / fullScale + 0.5f;
    } else if (neutral == 0.0f) {
        position = value / fullScale;
    }
    return std::clamp(position, 0.0f, 1.0f);
}

bool PaletteEntryDiffersFromNeutral(const PaletteEntry* entry, const float* positions) {
    if (entry == nullptr || positions == nullptr) return false;
    const uint32_t n = DLEffectSliderCount(EffectKeyType(entry->key));
    for (uint32_t k = 0; k < n && k < entry->sliderCount; ++k) {
        // The comparison is exact, so the smallest shift from neutral counts.
        if (positions[k] != entry->sliders[k].neutral) return true;
    }
    return false;
}

bool PaletteValueIsActive(EffectKey key, float value) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry == nullptr || entry->sliderCount == 0) return false;
    // Only the first slider is considered. If its neutral value is 0, then 0.004 is inactive and
    // 0.01 active.
    const float neutral = PaletteEntrySliderValue(key, 0, 1, entry->sliders[0].neutral);
    return std::fabs(value - neutral) > kValueActiveDistance;
}

void PaletteEntryCopySliderValues(PaletteEntry* entry, EffectSlot* out, bool withEnvelope) {
    CopySliderValues(entry, out, withEnvelope);
}

void PaletteEntryCopySliderValues(PaletteStep* step, EffectSlot* out, bool withEnvelope) {
    CopySliderValues(step, out, withEnvelope);
}
