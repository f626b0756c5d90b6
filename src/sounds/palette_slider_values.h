// Slider values of palette entries and steps: setting positions directly or from parameter values,
// turning a value back into a position, the neutral and active tests of positions and values, and
// copying an entry's slider values into effect value slots. Relies on document/effects/palette_table.h and
// document/effects/effect_neutrality.h (the per-type tolerances). Main thread, like the table.
#pragma once

#include <cstdint>

#include "document/effects/palette_entry.h"

// Sets the positions of as many of the step's sliders as it has (at most three); false when it has none.
bool PaletteStepSetPositions(PaletteStep* step, float p0, float p1, float p2);

// Sets the positions of up to three sliders of the step from parameter values (PaletteValueToPosition
// with the neutral test), full scale and neutral taken from the entry the step's key names. False when
// the step has no sliders or that entry is missing.
bool PaletteEntrySetStepValues(PaletteStep* step, float value0, float value1, float value2);

// The position of slider k of palette entry for a value: values[k] when values is given, else the
// effect entry's constant in slot k. With neutralTest, values that are all neutral within the type's
// tolerances give DLEffectDefaultPosition(type, k). Harmony's first slider gives value / F (2 / F with
// harmonyDefault), unclamped; otherwise a centred slider gives value x 0.5 / F + 0.5, one with neutral 0
// value / F, any other 0, clamped to 0..1. 0 for a missing palette entry or slider.
float PaletteValueToPosition(const EffectEntry* effect, const PaletteEntry* palette, uint32_t slider,
                             bool harmonyDefault, const float* values, bool neutralTest);

// Whether one of the first DLEffectSliderCount positions differs (exactly) from its slider's neutral.
bool PaletteEntryDiffersFromNeutral(const PaletteEntry* entry, const float* positions);

// Whether value lies more than 0.005 from the neutral of the key's entry's first slider, taken as a
// value (PaletteEntrySliderValue at the neutral position); false when the entry is missing.
bool PaletteValueIsActive(EffectKey key, float value);

// For each slider k of the record (an entry or a step): out[k].value = its position as a value
// (centred), out[k].envelope = its envelope. With withEnvelope a slider without an envelope first gets
// a new empty one that it keeps (a failed allocation leaves that slot without one). out holds at least
// the slider count.
void PaletteEntryCopySliderValues(PaletteEntry* entry, EffectSlot* out, bool withEnvelope);
void PaletteEntryCopySliderValues(PaletteStep* step, EffectSlot* out, bool withEnvelope);
