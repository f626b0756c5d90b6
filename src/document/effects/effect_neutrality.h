// Neutral and active effect entries: the per-slider tolerance within which a value counts as
// unchanged, whether a set of values or an entry's constants change nothing, whether an entry acts at
// all, and adding the neutral values to offsets. Only the first slider-count values of a type
// (DLEffectSliderCount) take part. Relies on document/effects/effect_entry.h,
// document/effect_type_constants.h and document/effect_neutral_value.h. No state; any thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The distance from neutral below which slider (0, 1, ...) of an effect type counts as unchanged.
float EffectSliderTolerance(uint32_t type, uint32_t slider);

// True when every slider value of the key's type is unset or lies closer than the slider's tolerance
// to its neutral value; a difference equal to the tolerance already counts as a change. values holds
// at least the type's slider count.
bool EffectValuesAreNeutral(EffectKey key, const float* values);

// EffectValuesAreNeutral of the entry's current constants. constantsOnly: false as soon as one of the
// type's value slots holds an envelope (envelopes are not examined otherwise). An entry without slot
// arrays changes nothing and counts as neutral.
bool EffectEntryIsNeutral(const EffectEntry* entry, bool constantsOnly);

// True when some slider slot has a constant more than 0.001 away from its neutral value or has an
// envelope. False for a null entry or one without slot arrays.
bool EffectEntryIsActive(const EffectEntry* entry);

// Adds the neutral value of each of the key type's value slots to values[k], except where values[k]
// is unset: turns offsets from neutral into absolute values.
void EffectValuesAddNeutral(EffectKey key, float* values);
