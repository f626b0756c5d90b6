// Lookup of palette entries by key and slider arithmetic (see palette_entry.h). Reads the table of
// document/effects/palette_table.h; no state of its own.
#include "document/effects/palette_entry.h"

#include "document/effects/palette_table.h"

// Finds palette entries by scanning the table and turns slider positions into numbers. The two
// scaling functions look the entry up by key and share ScaledValue, so both follow one rule for
// centred sliders; step values are instead blended between neutral and the step's own setting.
// Both append overloads go through one template, which works on entries and steps alike because
// their slider fields have the same names.
bool RGBColorIsSet(RGBColor colour) { return colour.red != 0 || colour.green != 0 || colour.blue != 0; }

// Step keys carry an ordinal in the sub-key, so leaving it out of the match lets a step's key
// still find the entry of its effect.
const PaletteEntry* PaletteEntryFind(EffectKey key) {
    const uint32_t type = EffectKeyType(key);
    const uint32_t id = PaletteKeyId(key);
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        const EffectKey other = PaletteTable[i].key;
        if (EffectKeyType(other) == type && PaletteKeyId(other) == id) return &PaletteTable[i];
    }
    return nullptr;
}

namespace {

// With neutral 0.5 and fullScale 12, position 0.75 centred gives 2 x 0.25 x 12 = 6, and so does
// the offset 0.25 not centred. With neutral 0.4 the centred flag has no effect.
float ScaledValue(const PaletteSlider& slider, bool centred, float position) {
    float s = position;
    if (slider.neutral == 0.5f) s = centred ? 2.0f * (position - 0.5f) : 2.0f * position;
    return slider.fullScale * s;
}

template <typename Record>
bool AppendPoint(Record* record, uint32_t k, float time, float value) {
    if (record == nullptr || k >= record->sliderCount) return false;
    PaletteSlider& slider = record->sliders[k];
    // Read before the reserve, which may make the envelope; a missing one starts at index 0.
    const uint32_t count = slider.envelope != nullptr ? slider.envelope->count : 0;
    if (!EffectEnvelopeReserve(&slider.envelope, 1)) return true;
    slider.envelope->points[count] = EffectPoint{time, value};
    slider.envelope->count = count + 1;
    return true;
}

}  // namespace

const PaletteEntry* PaletteEntryScaleSliders(EffectKey key, float* out0, float* out1, float* out2, bool centred,
                                             float p0, float p1, float p2) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry == nullptr) return nullptr;
    float* outs[3] = {out0, out1, out2};
    const float positions[3] = {p0, p1, p2};
    for (uint32_t k = 0; k < 3 && k < entry->sliderCount; ++k) {
        if (outs[k] != nullptr) *outs[k] = ScaledValue(entry->sliders[k], centred, positions[k]);
    }
    return entry;
}

float PaletteEntrySliderValue(EffectKey key, uint32_t slider, uint32_t centred, float position) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry == nullptr || slider > 2 || slider >= entry->sliderCount) return 0.0f;
    return ScaledValue(entry->sliders[slider], centred != 0, position);
}

float PaletteStepValueAt(const PaletteEntry* entry, uint32_t step, uint32_t valueIndex, float position) {
    if (entry == nullptr || entry->steps == nullptr || step >= entry->stepCount) return 0.0f;
    const PaletteStep& record = entry->steps[step];
    if (valueIndex >= record.sliderCount) return 0.0f;
    const PaletteSlider& slider = record.sliders[valueIndex];
    // Neutral 0.4, step position 0.9 and combo position 0.5 give 0.4 + 0.5 x 0.5 = 0.65.
    return slider.neutral + (slider.position - slider.neutral) * position;
}

bool PaletteValueAppendPoint(PaletteEntry* record, uint32_t k, float time, float value) {
    return AppendPoint(record, k, time, value);
}

bool PaletteValueAppendPoint(PaletteStep* record, uint32_t k, float time, float value) {
    return AppendPoint(record, k, time, value);
}
