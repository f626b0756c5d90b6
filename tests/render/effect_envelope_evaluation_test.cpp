// An entry's values over time: constants, envelopes interpolated between points, the slides before the
// first and after the last point, steps, the far point, entries past the track's end, time scales, the
// cursor form that samples envelopes alone, and the clamp of values to each parameter's range.
#include <gtest/gtest.h>

#include <string>

#include "effect_list_fixture.h"
#include "document/effects/effect_envelope.h"

namespace {

using EffectEnvelopeEvaluation = CurrentTrackFixture;

// Type numbers of the effects, used both as the type given to Append and as the key of an entry
// built by hand.
constexpr uint64_t kEnvelopeLevel = 6;
constexpr uint64_t kStereoPanning = 7;
constexpr uint64_t kReverb = 8;
constexpr uint64_t kHarmony = 0;

// Point times count from the entry's start, and point values are added to the constant. With a
// start of 2 s and a constant of 1, the point {1.0, 4.0} lies at 3 s and gives 1 + 4 = 5.
struct EvaluationRow {
    const char* name;
    float start;
    float end;
    std::vector<EffectPoint> points;  // none: the slot has no envelope
    bool emptyEnvelope;               // an envelope made but holding no points
    float timeScale;
    float time;
    float expected;
};

TEST_F(EffectEnvelopeEvaluation, FollowsThePointsOfTheEnvelope) {
    SetTrackEnd(10.0f);
    // Constant 1 on a Level entry from 2 s to 6 s; the track ends at 10 s.
    const std::vector<EffectPoint> twoPoints = {{1.0f, 4.0f}, {2.0f, 10.0f}};  // at 3 s and 4 s
    // Halfway to the first point, at 2.5 s, half of 4 is added: 1 + 2 = 3. At 3.5 s the points
    // give (4 + 10) / 2 = 7, so 8. At 5 s half the way back to the entry's end is gone: 1 + 5 = 6.
    // The entry at 12 s lies past the track's end, so at 13.5 s the first point's 4 holds without
    // interpolation. A time scale of 2 puts the points at 4 s and 6 s, and 5 s lies midway again.
    const EvaluationRow rows[] = {
        {"no envelope gives the constant", 2, 6, {}, false, 1, 3.5f, 1.0f},
        {"an envelope of no points gives the constant", 2, 6, {}, true, 1, 3.5f, 1.0f},
        {"at the entry's start the slide has not begun", 2, 6, twoPoints, false, 1, 2.0f, 1.0f},
        {"before the first point the value slides up from the constant", 2, 6, twoPoints, false, 1, 2.5f, 3.0f},
        {"between two points the value is interpolated", 2, 6, twoPoints, false, 1, 3.5f, 8.0f},
        {"0.001 s before a point the segment ending there is used", 2, 6, twoPoints, false, 1, 3.9995f, 11.0f},
        {"after the last point the value slides back to the constant", 2, 6, twoPoints, false, 1, 5.0f, 6.0f},
        {"at the entry's end only the constant is left", 2, 6, twoPoints, false, 1, 6.0f, 1.0f},
        {"a last point at the entry's end leaves the constant alone", 2, 6, {{1.0f, 4.0f}, {4.0f, 7.0f}}, false, 1,
         6.5f, 1.0f},
        {"two points within 0.001 s make a step to the second value", 2, 6, {{1.0f, 4.0f}, {1.0005f, 10.0f}}, false,
         1, 3.0012f, 11.0f},
        {"0.0008 s past a step's first point the segment ending there still holds", 2, 6,
         {{1.0f, 4.0f}, {1.0005f, 10.0f}}, false, 1, 3.0008f, 5.0f},
        {"the far point holds the last value", 2, 6, {{1.0f, 4.0f}, {kEffectFarTime, 4.0f}}, false, 1, 5.0f, 5.0f},
        {"an entry after the track's end keeps the previous point's value", 12, 16, twoPoints, false, 1, 13.5f,
         5.0f},
        {"a time scale stretches the point times", 2, 6, twoPoints, false, 2, 5.0f, 8.0f},
    };
    for (const EvaluationRow& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedEffectList list;
        const int32_t index = list.Append(kEnvelopeLevel, {1.0f}, row.start, row.end);
        ASSERT_EQ(index, 0) << "the entry could not be appended";
        EffectEntry& entry = list.entries[0];
        // An envelope of no points is still set, which keeps that row apart from the one whose
        // slot has no envelope at all.
        if (!row.points.empty() || row.emptyEnvelope) SetEnvelope(entry, 0, row.points);
        // No row expects -99, so a value left unwritten shows.
        float out[kEffectValueSlotLimit] = {-99.0f, -99.0f};
        EXPECT_EQ(EffectEnvelopeEvaluate(&entry, out, kEvaluateAllSlots, true, row.time, row.timeScale), 1u)
            << "a Level entry carries one value";
        // The tolerance covers rows close to a point: at 3.9995 s interpolation gives 10.997
        // rather than 11.
        EXPECT_NEAR(out[0], row.expected, 0.01f) << "the value at " << row.time << " s is wrong";
    }
}

TEST_F(EffectEnvelopeEvaluation, OneSlotLeavesTheOthersAsTheyWere) {
    SetTrackEnd(10.0f);
    OwnedEffectList list;
    ASSERT_EQ(list.Append(kReverb, {0.1f, 3.0f}, 0.0f, 4.0f), 0);
    SetEnvelope(list.entries[0], 1, {{0.0f, 2.0f}, {kEffectFarTime, 2.0f}});
    // 0.2 differs from the entry's own 0.1, so a write to slot 0 would be seen. The call returns
    // 2, the number of values a Reverb carries, although it fills one.
    float out[kEffectValueSlotLimit] = {0.2f, 0.0f};
    EXPECT_EQ(EffectEnvelopeEvaluate(&list.entries[0], out, 1, true, 1.0f, 1.0f), 2u);
    EXPECT_FLOAT_EQ(out[0], 0.2f) << "evaluating slot 1 wrote slot 0";
    EXPECT_NEAR(out[1], 5.0f, 0.001f) << "slot 1 should be its constant plus its envelope";
}

struct ClampRow {
    const char* name;
    uint64_t type;
    float values[kEffectValueSlotLimit];
    bool clamp;
    float expected[kEffectValueSlotLimit];
};

TEST_F(EffectEnvelopeEvaluation, ClampsValuesToTheirParameterRange) {
    SetTrackEnd(10.0f);
    // A centred parameter has the same limit on both sides, so a Level of -60 becomes -50.
    // Reverb's values are held between 0 and a maximum: -0.5 becomes 0 and 20 becomes 15.
    const ClampRow rows[] = {
        {"Stereo Panning above its maximum", kStereoPanning, {70000.0f, 0.0f}, true, {65534.0f, 0.0f}},
        {"Stereo Panning is centred", kStereoPanning, {-70000.0f, 0.0f}, true, {-65534.0f, 0.0f}},
        {"Level is centred at 50 dB", kEnvelopeLevel, {-60.0f, 0.0f}, true, {-50.0f, 0.0f}},
        {"Reverb's values have no negative side", kReverb, {-0.5f, 20.0f}, true, {0.0f, 15.0f}},
        {"Harmony's first value starts at 0, its second is centred", kHarmony, {-1.0f, -40.0f}, true, {0.0f, -30.0f}},
        {"clamp off changes nothing", kStereoPanning, {70000.0f, 0.0f}, false, {70000.0f, 0.0f}},
    };
    for (const ClampRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Built by hand instead of appended, so the values stand in the slots as given and the
        // clamp inside the evaluation is what holds them.
        EffectEntry entry{};
        entry.key = row.type;
        entry.start = 0.0f;
        entry.end = 4.0f;
        ASSERT_TRUE(EffectEntryAllocSlots(&entry, kEffectValueSlotLimit, 0));
        for (uint32_t k = 0; k < kEffectValueSlotLimit; ++k) entry.currentSlots[k].value = row.values[k];
        float out[kEffectValueSlotLimit] = {};
        const uint32_t n = EffectEnvelopeEvaluate(&entry, out, kEvaluateAllSlots, row.clamp, 1.0f, 1.0f);
        // n can be less than the number of slots allocated: for a type with one value, the second
        // value of the row goes unchecked.
        for (uint32_t k = 0; k < n; ++k) {
            EXPECT_FLOAT_EQ(out[k], row.expected[k]) << "value " << k << " was not held in its range";
        }
        DLEffectEntryFree(&entry);
    }
}

TEST_F(EffectEnvelopeEvaluation, ClampedEntryKeepsCurrentAndBaseAlike) {
    EffectEntry entry{};
    entry.key = kStereoPanning;
    ASSERT_TRUE(EffectEntryAllocSlots(&entry, 1, 0));
    entry.currentSlots[0].value = 70000.0f;
    // 12 is inside the range, so clamping the base on its own would leave it as it is; 65534 shows
    // that the clamped current value is copied over it.
    entry.baseSlots[0].value = 12.0f;
    EffectEntryClampValues(&entry, true);
    EXPECT_FLOAT_EQ(entry.currentSlots[0].value, 65534.0f) << "the current constant was not clamped";
    EXPECT_FLOAT_EQ(entry.baseSlots[0].value, 65534.0f) << "the base constant should take the clamped value";
    DLEffectEntryFree(&entry);
}

TEST_F(EffectEnvelopeEvaluation, CursorSamplesTheEnvelopeAloneAtIncreasingTimes) {
    EffectSlot slots[1] = {{100.0f, nullptr}};
    // Growing makes room for two points but does not fill them; the points are written first and
    // count is set afterwards.
    ASSERT_TRUE(EffectEnvelopeGrow(&slots[0], 2));
    slots[0].envelope->points[0] = {1.0f, 4.0f};
    slots[0].envelope->points[1] = {2.0f, 10.0f};
    slots[0].envelope->count = 2;
    // The cursor is kept between calls and counts the points already passed, so the sample times
    // must not go back.
    uint32_t cursors[1] = {0};
    const float scales[1] = {1.0f};
    struct Sample {
        float time;
        float expected;
        uint32_t cursor;
    };
    // From 2 s to 6 s: points at 3 s and 4 s; the constant 100 is never added.
    const Sample samples[] = {{2.5f, 2.0f, 0}, {3.5f, 7.0f, 1}, {5.0f, 5.0f, 2}, {6.0f, 0.0f, 2}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE("at " + std::to_string(sample.time) + " s");
        float out[1] = {-1.0f};
        EXPECT_EQ(EffectEnvelopeEvaluateCursor(static_cast<uint32_t>(kEnvelopeLevel), slots, out, cursors, scales,
                                               sample.time, 2.0f, 6.0f),
                  1u);
        EXPECT_NEAR(out[0], sample.expected, 0.001f) << "the sampled curve is wrong";
        EXPECT_EQ(cursors[0], sample.cursor) << "the point cursor did not follow the time";
    }
    EffectSlot plain[1] = {{3.0f, nullptr}};
    uint32_t plainCursor[1] = {0};
    float out[1] = {-1.0f};
    EffectEnvelopeEvaluateCursor(static_cast<uint32_t>(kEnvelopeLevel), plain, out, plainCursor, scales, 1.0f, 0.0f, 2.0f);
    EXPECT_EQ(out[0], 0.0f) << "a slot without points should sample as 0";
    // Releases the envelope that EffectEnvelopeGrow made, as these slots belong to no entry.
    EffectEnvelopeClear(&slots[0], true);
}

}  // namespace
