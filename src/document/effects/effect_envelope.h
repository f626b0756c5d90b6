// Evaluating effect entries over time: an entry's values at a time on the track's time axis (each
// constant plus its envelope, linearly interpolated between points), the cursor form that samples the
// envelopes alone at increasing times, the clamp of values to each parameter's range, and the
// scaling and copying of envelope point times that stretching and group drags use.
// Relies on document/effects/effect_entry.h, document/effect_type_constants.h and document/timing/bar_count.h
// (the current track's end). Reads only what it is given; the caller holds the edit lock or the
// render-cache lock for entries of open documents.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The slot argument of EffectEnvelopeEvaluate that asks for every value slot.
constexpr uint32_t kEvaluateAllSlots = 255;

// Writes the entry's value of slot (or of every value slot, kEvaluateAllSlots) at time (seconds on the
// track's time axis) to out[slot]: the slot's constant, plus its envelope when it has points. A point's
// time is entry start + point time x timeScale (appliers pass 1.0). Between points the value is
// interpolated linearly; before the first point it slides from the constant (at the entry's start), and
// after the last one back to the constant at the entry's end; the slide never runs past the current
// track's end. Then EffectValuesClamp(type, out, clamp) runs over every value position of out, so out
// must hold the type's value count. Returns the type's value count (0 for a null entry or one without
// slots, out untouched).
uint32_t EffectEnvelopeEvaluate(const EffectEntry* entry, float* out, uint32_t slot, bool clamp, float time,
                                float timeScale);

// The envelope part alone of a slot array (constants not added, nothing clamped), for every value slot
// of the type, at time: point times are start + point time x scales[k]; cursors[k] is the index of the
// first point not yet passed and only moves forward, so successive calls must not go back in time.
// Between the last point and end the value slides to 0. A slot without points gives 0. Returns the
// type's value count.
uint32_t EffectEnvelopeEvaluateCursor(uint32_t type, const EffectSlot* slots, float* out, uint32_t* cursors,
                                      const float* scales, float time, float start, float end);

// The range of value slot of the type: [-M, M] for a centred parameter (default slider position 0.5),
// else [0, M], M = DLEffectParamMaximum(type, slot). Either output may be null. Returns the type's
// value count.
uint32_t EffectValueRange(uint32_t type, uint32_t slot, float* minimum, float* maximum);

// With clamp on, clamps each of the type's value-count values to [-M, M] for a centred parameter
// (default slider position 0.5) and to [0, M] otherwise, M = DLEffectParamMaximum(type, k). Clamp off
// changes nothing.
void EffectValuesClamp(uint32_t type, float* values, bool clamp);

// The same clamp on each current constant of the entry; the result goes into the current and the base
// constant alike.
void EffectEntryClampValues(EffectEntry* entry, bool clamp);

// Multiply (scale) or offset (shift) the time of every point of the envelope whose time is not
// kEffectFarTime, so the last value still holds to the end. Nothing for a null or empty envelope.
void EnvelopeScaleTimes(EffectEnvelope* envelope, float factor);
void EnvelopeShiftTimes(EffectEnvelope* envelope, float amount);

// EnvelopeScaleTimes on every envelope of every value slot of the count entries, so the last value
// still holds to the end of any note. Entries without slots and slots without envelopes are skipped; null entries is fine.
void DLEffectListScaleTimes(EffectEntry* entries, uint16_t count, float factor);

// Copies the point times of each envelope of source into the envelope at the same entry and slot of
// destination, so a list scaled before can be put back to the times of an unscaled copy. Nothing when
// the two are the same list or their counts differ; entries are walked in order and the walk stops at
// the first pair whose types differ; a slot pair is skipped unless both have envelopes of the same
// point count. Point values are never touched.
void DLEffectListCopyTimes(EffectEntry* destination, uint16_t destinationCount, const EffectEntry* source,
                           uint16_t sourceCount);
