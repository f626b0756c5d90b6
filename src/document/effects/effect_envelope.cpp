// Evaluating effect entries over time (see effect_envelope.h). No state.
#include "document/effects/effect_envelope.h"

#include <algorithm>

#include "document/timing/bar_count.h"
#include "document/effect_type_constants.h"

namespace {

// Points this close before the time still count as ahead of it, and two points this close make a step.
constexpr float kPointSlack = 0.001f;

// Either an envelope point moved to absolute time, or one of the two implied ends: offset 0 at the
// entry's start and at its end.
struct TimedValue {
    float time;   // absolute seconds
    float value;  // added to the constant
};

// The envelope's offset at time between P and N; span is the longest stretch the slide may cover.
float Interpolate(TimedValue previous, TimedValue next, float time, float span) {
    // Returning early makes the step between two close points and also keeps the division below
    // from a zero or negative distance.
    if (next.time <= previous.time + kPointSlack) return next.value;
    // The span limits only how far the slide gets, not its slope. From 0 at 1 s to 4 at 3 s, time
    // 2 gives f = 0.5 and offset 2; with a span of 0.5 the slide stops at f = 0.25 and offset 1.
    const float elapsed = std::max(0.0f, std::min(span, time - previous.time));
    const float f = elapsed / (next.time - previous.time);
    return f * next.value + (1.0f - f) * previous.value;
}

// Finds the two neighbours of the time and adds the interpolated offset to the constant. For a
// span of 4 from 10 to 14, constant 5 and one point of value 2 at 1 s, time 10.25 gives 5.5 and
// time 12.5, halfway from the point to the end, gives 6.
float EvaluateSlot(const EffectEntry& entry, const EffectSlot& slot, float time, float timeScale, float span) {
    const EffectEnvelope* envelope = slot.envelope;
    if (envelope == nullptr || envelope->count == 0 || envelope->points == nullptr) return slot.value;
    const float start = entry.start;
    // j becomes the index of the first point still ahead. The scan stops at the first such point,
    // so it relies on ascending point times.
    uint32_t j = 0;
    while (j < envelope->count && start + envelope->points[j].time * timeScale < time - kPointSlack) ++j;
    TimedValue previous{start, 0.0f};
    if (j > 0) previous = {start + envelope->points[j - 1].time * timeScale, envelope->points[j - 1].value};
    TimedValue next{entry.end, 0.0f};
    if (j < envelope->count) next = {start + envelope->points[j].time * timeScale, envelope->points[j].value};
    return slot.value + Interpolate(previous, next, time, span);
}

}  // namespace

uint32_t EffectEnvelopeEvaluate(const EffectEntry* entry, float* out, uint32_t slot, bool clamp, float time,
                                float timeScale) {
    if (entry == nullptr || entry->currentSlots == nullptr || out == nullptr) return 0;
    const uint32_t type = EffectKeyType(entry->key);
    const uint32_t n = DLEffectValueCount(type);
    const float span = SpanDurationClamped(entry->start, entry->end);
    for (uint32_t k = 0; k < n; ++k) {
        if (slot != kEvaluateAllSlots && slot != k) continue;
        out[k] = EvaluateSlot(*entry, entry->currentSlots[k], time, timeScale, span);
    }
    // The clamp covers every value position, even when a single slot was asked for. The caller
    // must therefore have set the other positions of out beforehand.
    EffectValuesClamp(type, out, clamp);
    return n;
}

// Each slot has its own cursor and time scale, and the cursors are written back, so a run of calls
// walks each point list once. Start a run with cursors at 0.
uint32_t EffectEnvelopeEvaluateCursor(uint32_t type, const EffectSlot* slots, float* out, uint32_t* cursors,
                                      const float* scales, float time, float start, float end) {
    const uint32_t n = DLEffectValueCount(type);
    // The value count is returned here too, with out untouched, so the result does not tell
    // whether anything was evaluated.
    if (slots == nullptr || out == nullptr || cursors == nullptr || scales == nullptr) return n;
    for (uint32_t k = 0; k < n; ++k) {
        const EffectEnvelope* envelope = slots[k].envelope;
        if (envelope == nullptr || envelope->count == 0 || envelope->points == nullptr) {
            out[k] = 0.0f;
            continue;
        }
        const float scale = scales[k];
        uint32_t i = cursors[k];
        while (i < envelope->count && start + envelope->points[i].time * scale < time - kPointSlack) ++i;
        cursors[k] = i;
        TimedValue previous{start, 0.0f};
        // A cursor beyond the point count falls back to the implied start instead of reading
        // outside the array.
        if (i > 0 && i <= envelope->count) {
            previous = {start + envelope->points[i - 1].time * scale, envelope->points[i - 1].value};
        }
        TimedValue next{end, 0.0f};
        if (i < envelope->count) next = {start + envelope->points[i].time * scale, envelope->points[i].value};
        // The span here is the plain length from start to end; the track's end plays no part,
        // unlike in EffectEnvelopeEvaluate.
        out[k] = Interpolate(previous, next, time, end - start);
    }
    return n;
}

uint32_t EffectValueRange(uint32_t type, uint32_t slot, float* minimum, float* maximum) {
    const float top = DLEffectParamMaximum(type, slot);
    if (maximum != nullptr) *maximum = top;
    // Only a default of exactly 0.5 opens the negative side. Harmony's first slot, at 0.4,
    // therefore ranges from 0 up.
    if (minimum != nullptr) *minimum = DLEffectDefaultPosition(type, slot) == 0.5f ? -top : 0.0f;
    return DLEffectValueCount(type);
}

void EffectValuesClamp(uint32_t type, float* values, bool clamp) {
    if (!clamp || values == nullptr) return;
    const uint32_t n = DLEffectValueCount(type);
    for (uint32_t k = 0; k < n; ++k) {
        float minimum = 0.0f;
        float maximum = 0.0f;
        EffectValueRange(type, k, &minimum, &maximum);
        values[k] = std::clamp(values[k], minimum, maximum);
    }
}

void EffectEntryClampValues(EffectEntry* entry, bool clamp) {
    if (entry == nullptr || !clamp || entry->currentSlots == nullptr) return;
    const uint32_t type = EffectKeyType(entry->key);
    const uint32_t n = DLEffectValueCount(type);
    // The constants are gathered into a plain array because EffectValuesClamp works on consecutive
    // floats. Envelope points are not touched, so constant plus envelope can still leave the range
    // until evaluation clamps it.
    float values[kEffectValueSlotLimit] = {};
    for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) values[k] = entry->currentSlots[k].value;
    EffectValuesClamp(type, values, clamp);
    for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) {
        entry->currentSlots[k].value = values[k];
        // The base constant is overwritten, not clamped by itself: with a maximum of 12, a current
        // 20 over a base 3 leaves 12 in both.
        if (entry->baseSlots != nullptr) entry->baseSlots[k].value = values[k];
    }
}

void EnvelopeScaleTimes(EffectEnvelope* envelope, float factor) {
    if (envelope == nullptr || envelope->points == nullptr) return;
    for (uint32_t j = 0; j < envelope->count; ++j) {
        // The exact comparison works because 999999 is representable as a float and edits here
        // skip it. A negative factor would reverse the ascending order that evaluation needs.
        if (envelope->points[j].time != kEffectFarTime) envelope->points[j].time *= factor;
    }
}

void EnvelopeShiftTimes(EffectEnvelope* envelope, float amount) {
    if (envelope == nullptr || envelope->points == nullptr) return;
    for (uint32_t j = 0; j < envelope->count; ++j) {
        // A negative amount can move a point before the entry's start; evaluation then counts it
        // as already passed.
        if (envelope->points[j].time != kEffectFarTime) envelope->points[j].time += amount;
    }
}

void DLEffectListScaleTimes(EffectEntry* entries, uint16_t count, float factor) {
    if (entries == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        EffectEntry& entry = entries[i];
        if (entry.currentSlots == nullptr) continue;
        const uint32_t n = DLEffectValueCount(EffectKeyType(entry.key));
        for (uint32_t k = 0; k < n; ++k) {
            // Only current slots are visited, as envelopes hang only there. The entry's own start
            // and end stay unchanged.
            EnvelopeScaleTimes(entry.currentSlots[k].envelope, factor);
        }
    }
}

void DLEffectListCopyTimes(EffectEntry* destination, uint16_t destinationCount, const EffectEntry* source,
                           uint16_t sourceCount) {
    if (destination == nullptr || source == nullptr || destination == source) return;
    if (destinationCount != sourceCount) return;
    for (uint32_t i = 0; i < destinationCount; ++i) {
        EffectEntry& to = destination[i];
        const EffectEntry& from = source[i];
        const uint32_t type = EffectKeyType(from.key);
        // Entries are paired by index, so a differing type means the lists no longer line up and
        // the rest is left alone. Times copied for earlier pairs stay.
        if (EffectKeyType(to.key) != type) return;
        if (to.currentSlots == nullptr || from.currentSlots == nullptr) continue;
        const uint32_t n = DLEffectValueCount(type);
        for (uint32_t k = 0; k < n; ++k) {
            EffectEnvelope* target = to.currentSlots[k].envelope;
            const EffectEnvelope* origin = from.currentSlots[k].envelope;
            if (target == nullptr || origin == nullptr || target->count != origin->count) continue;
            if (target->points == nullptr || origin->points == nullptr) continue;
            // Copying gives back the exact times, which scaling by the inverse factor could miss
            // through rounding. The equal counts checked above keep j inside both arrays.
            for (uint32_t j = 0; j < target->count; ++j) target->points[j].time = origin->points[j].time;
        }
    }
}
