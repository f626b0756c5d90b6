// Effect entries made from one step of a Sound Palette combo (see palette_step_entry.h).
#include "render/effects/palette_step_entry.h"

#include <algorithm>
#include <vector>

#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_key.h"
#include "document/tracks/track_table.h"
#include "document/effect_type_constants.h"
#include "document/effects/palette_entry.h"

namespace {

// Subtracted from the frame length before times are compared, so that points one whole frame apart
// are not merged through float rounding: with 0.01 s frames the limit is 0.009 s.
constexpr float kTimeTolerance = 0.001f;
constexpr float kDefaultFrame = 0.01f;

// The step's value curves and the parent's envelope become envelopes of the step's entry: at every
// point time of either (times closer than one analysis frame merged), slot k's point value is
// position(t) x (C_k + curve_k(t)) - c_k, position(t) being the combo's value there / 100 (0..1), C_k the
// step's own value and c_k the entry's constant, so that the entry evaluates to position(t) x (C_k +
// curve_k(t)).
void AddStepEnvelopes(EffectEntry* out, const EffectEntry* parent, const PaletteEntry* palette, uint32_t step,
                      uint32_t sliders, uint32_t valueCount) {
    // The negated comparisons also turn away NaN times. Without a range of positive length the
    // curves cannot be stretched, so the entry keeps just its constants.
    if (parent == nullptr || parent->currentSlots == nullptr || !(parent->start >= 0.0f) ||
        !(parent->end > parent->start)) {
        return;
    }
    const PaletteStep& record = palette->steps[step];
    // The cap of 3 matches the local arrays below, which hold three elements each.
    const uint32_t curves = std::min({sliders, valueCount, static_cast<uint32_t>(record.sliderCount), 3u});
    const float span = parent->end - parent->start;
    // Temporary slots that lend the step's envelopes to the evaluator. The step's own value is
    // left out of them and added later from own[k].
    EffectSlot recordSlots[3] = {};
    float scales[3] = {1.0f, 1.0f, 1.0f};
    std::vector<float> times;
    for (uint32_t k = 0; k < curves; ++k) {
        recordSlots[k].envelope = record.sliders[k].envelope;
        // A curve drawn over envelopeSpan is stretched to the parent's length: with a parent of 4
        // s and a curve span of 2 s the scale is 2, and a point at 0.5 s moves to 1 s. A span of 0
        // keeps scale 1 and avoids the division.
        if (record.sliders[k].envelopeSpan != 0.0f) scales[k] = span / record.sliders[k].envelopeSpan;
        const EffectEnvelope* curve = recordSlots[k].envelope;
        for (uint32_t i = 0; curve != nullptr && i < curve->count; ++i) {
            const float t = curve->points[i].time;
            // kEffectFarTime is a marker compared by equality, so it must pass through unscaled.
            times.push_back(t == kEffectFarTime ? t : t * scales[k]);
        }
    }
    const EffectEnvelope* parentCurve = parent->currentSlots[0].envelope;
    // The parent's points are already relative to the parent's start and need no scaling.
    for (uint32_t i = 0; parentCurve != nullptr && i < parentCurve->count; ++i) times.push_back(parentCurve->points[i].time);
    // With no point on either side the value never changes, and the constants are enough.
    if (times.empty()) return;
    // The merge below compares with the last kept time alone, which works on ascending times only.
    std::sort(times.begin(), times.end());
    const DLTrack* track = DLTrackRecord(-1);
    const float frame = (track != nullptr && track->timeStep > 0.0 ? static_cast<float>(track->timeStep) : kDefaultFrame) -
                        kTimeTolerance;
    std::vector<float> kept;
    for (const float t : times) {
        // The distance is measured from the last kept time, not from the last one seen: with a
        // limit of 0.009, the times 0, 0.004, 0.008 and 0.012 leave 0 and 0.012.
        if (kept.empty() || t - kept.back() >= frame) kept.push_back(t);
    }

    const uint32_t type = EffectKeyType(out->key);
    float own[3] = {0.0f, 0.0f, 0.0f};
    // The step's values are read at full position (1.0) here, because the combo's position is
    // multiplied in for each point below.
    PaletteEntryScaleSliders(out->key, &own[0], &own[1], &own[2], true, PaletteStepValueAt(palette, step, 0, 1.0f),
                             PaletteStepValueAt(palette, step, 1, 1.0f), PaletteStepValueAt(palette, step, 2, 1.0f));
    for (uint32_t k = 0; k < curves; ++k) {
        // Each slot needs room for all the kept times before the loop below writes points by
        // index.
        if (!EffectEnvelopeGrow(&out->currentSlots[k], static_cast<uint32_t>(kept.size()))) return;
    }
    // The step's curves and the parent's envelope have different points, so each evaluation keeps
    // its own cursors. They live outside the loop and carry over from one ascending time to the
    // next.
    uint32_t recordCursors[3] = {0, 0, 0};
    uint32_t parentCursor[3] = {0, 0, 0};
    const float parentScale[3] = {1.0f, 1.0f, 1.0f};
    const float parentConstant = parent->currentSlots[0].value;
    for (size_t i = 0; i < kept.size(); ++i) {
        const float at = parent->start + kept[i];
        float curve[3] = {0.0f, 0.0f, 0.0f};
        float combo[3] = {0.0f, 0.0f, 0.0f};
        EffectEnvelopeEvaluateCursor(type, recordSlots, curve, recordCursors, scales, at, parent->start, parent->end);
        EffectEnvelopeEvaluateCursor(EffectKeyType(parent->key), parent->currentSlots, combo, parentCursor, parentScale,
                                     at, parent->start, parent->end);
        // The parent's constant and its curve add up before the division: 50 + 25 gives 0.75. Sums
        // outside 0 .. 100 are held at the ends.
        const float position = std::clamp((parentConstant + combo[0]) / 100.0f, 0.0f, 1.0f);
        for (uint32_t k = 0; k < curves; ++k) {
            // Harmony's first slider is not scaled by the position: it counts in full as soon as
            // the position is above 0, and drops to 0 with it.
            const float p = type == kEffectHarmony && k == 0 && position > 0.0f ? 1.0f : position;
            const float c = out->currentSlots[k].value;
            // The entry adds its constant to the curve, so the constant is taken off here. With p
            // = 0.5, own = 4, curve = 2 and c = 2 the point is 1, and the entry evaluates to 2 + 1
            // = 3, which is 0.5 x 6.
            out->currentSlots[k].envelope->points[i] = EffectPoint{kept[i], p * (own[k] + curve[k]) - c};
        }
    }
    for (uint32_t k = 0; k < curves; ++k) out->currentSlots[k].envelope->count = static_cast<uint32_t>(kept.size());
}

}  // namespace

// Works in two stages: the slots first get constants for one position, then AddStepEnvelopes
// builds curves relative to those constants. A caller that wants a single fixed position can stop
// after the first stage with constantsOnly.
bool DLEffectFromPaletteStep(EffectEntry* out, const EffectEntry* parent, const PaletteEntry* palette, uint32_t step,
                             bool constantsOnly, float position) {
    (void)constantsOnly;
    if (out == nullptr) return false;
    *out = EffectEntry{};
    // *out has been reset by now, so a refused step leaves a blank entry rather than the caller's
    // old contents.
    if (palette == nullptr || palette->steps == nullptr || step >= palette->stepCount) return false;
    out->key = palette->steps[step].key;
    // Without a parent both times are -1, and AddStepEnvelopes later adds nothing.
    out->start = parent != nullptr ? parent->start : -1.0f;
    out->end = parent != nullptr ? parent->end : -1.0f;
    const uint32_t type = EffectKeyType(out->key);
    const uint32_t valueCount = DLEffectValueCount(type);
    if (!EffectEntryAllocSlots(out, valueCount, 0)) return false;

    const float parentConstant =
        parent != nullptr && parent->currentSlots != nullptr ? parent->currentSlots[0].value : 0.0f;
    // A position of 0 or more overrides the parent; a negative one asks for the parent's constant,
    // so 40 becomes 0.4.
    const float comboPosition = position >= 0.0f ? position : parentConstant / 100.0f;
    const uint32_t sliders = DLEffectSliderCount(type);
    float positions[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t k = 0; k < 3; ++k) {
        // Values beyond the type's sliders do not follow the combo and are read at 1.
        float at = k < sliders ? comboPosition : 1.0f;
        // This exception applies only when the position comes from the parent; a position passed
        // in is used as it is, for Harmony too.
        if (type == kEffectHarmony && k == 0 && position < 0.0f && parentConstant != 0.0f) at = 1.0f;
        positions[k] = PaletteStepValueAt(palette, step, k, at);
    }
    float values[3] = {0.0f, 0.0f, 0.0f};
    PaletteEntryScaleSliders(out->key, &values[0], &values[1], &values[2], true, positions[0], positions[1],
                             positions[2]);
    for (uint32_t k = 0; k < valueCount && k < 3; ++k) {
        // Current and base slots start out equal. Envelopes are added to the current slots alone.
        out->currentSlots[k].value = values[k];
        out->baseSlots[k].value = values[k];
    }
    if (constantsOnly) return true;
    // Must come after the constants are stored, since every point is computed as a difference from
    // currentSlots[k].value.
    AddStepEnvelopes(out, parent, palette, step, sliders, valueCount);
    return true;
}
