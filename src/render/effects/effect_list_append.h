// Appending an effect entry to a list: validating the values, filling unset ones from the key's Sound
// Palette item, the onset envelope that holds a value back until a note's onset, the band of the
// editing view and the clamp; and the whole-semitone rounding of Shift Pitch.
// Relies on document/effects/effect_list.h, effect_envelope.h, document/effect_type_constants.h,
// document/effects/palette_entry.h and document/effects/editor_band_pair.h. Takes no lock: callers changing the lists of
// open documents hold the edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Appends an entry of key to the list {*entries, *companions (a track's list) or null, *count,
// *capacity}. values: one per value slot of the key's type, each a value or EffectValueUnset; an unset
// value takes the palette item's current slider value when the key has an item, else stays as given;
// the array may be changed. The new entry gets heap slots holding each value as current and base
// constant, start and end (seconds, -1 = the note's span), the editing view's band pair and, when
// onset >= 0 lies after start, for each given value an envelope that keeps the value at the palette's
// neutral slider value until onset: points (0, X - c), (onset - start, X - c), (onset - start, X),
// (999999, X). With clamp on, the constants are then clamped to their ranges. A track's entry gets an
// empty companion (every layer).
// Returns the new entry's index, or -1 with the list as it was when a value is negative for a parameter
// without a negative side (default slider position 0), the list is full (kEffectListLimit) or storage
// cannot be had.
int32_t EffectListAppend(EffectKey key, EffectEntry** entries, LayerIdList** companions, uint16_t* count,
                         uint16_t* capacity, float* values, bool clamp, float onset, float start, float end);

// For a Shift Pitch (15) entry whose values[0] is not unset: rounds the first current constant to the
// nearest whole number (halves away from zero) and sets the base constant to the same.
void EffectEntryRoundShiftPitch(EffectEntry* entry, const float* values);
