// Appending effect entries: the list limit on both sides, refused negative values, the onset envelope,
// Shift Pitch rounding, the editing view's band, unset values, and the companion a track's entry gets.
#include <gtest/gtest.h>

#include <string>

#include "document/effects/editor_band_pair.h"
#include "effect_list_fixture.h"
#include "document/effects/effect_envelope.h"

namespace {

using EffectListAppending = CurrentTrackFixture;

// Exercises EffectListAppend both directly and through OwnedEffectList::Append, which fills
// missing values with EffectValueUnset, turns clamping on and passes an onset of -1. A taken entry
// returns its index and a refused one returns -1, so the tests compare that result with the list's
// count and then read the entry's current and base slots. CurrentTrackFixture puts an empty track
// in slot 0 before each test and restores the saved one afterwards. The editing view's band is
// global state, so the test that changes it puts the old pair back before it ends.
constexpr uint64_t kAppendLevel = 6;
constexpr uint64_t kAppendPanning = 7;
constexpr uint64_t kAppendReverb = 8;
constexpr uint64_t kShiftPitch = 15;
constexpr uint64_t kAppendHarmony = 0;
constexpr uint64_t kChord = 19;

TEST_F(EffectListAppending, AListTakesItsLastEntryAndRefusesOneMore) {
    OwnedEffectList list;
    // The modulo keeps the level between 0 and 39 however high the limit is, so only the number of
    // entries can cause a refusal here.
    for (uint32_t i = 0; i < kEffectListLimit; ++i) {
        ASSERT_EQ(list.Append(kAppendLevel, {static_cast<float>(i % 40)}), static_cast<int32_t>(i))
            << "entry " << i << " of a list below its limit was refused";
    }
    ASSERT_EQ(list.count, kEffectListLimit);
    // The address is kept so that a refused append which reallocated the list first can be
    // noticed, even if count and capacity were put back.
    EffectEntry* before = list.entries;
    EXPECT_EQ(list.Append(kAppendPanning, {5.0f}), -1) << "an entry past the list's limit was appended";
    EXPECT_EQ(list.count, kEffectListLimit) << "a refused append changed the count";
    // The capacity has to equal the limit exactly, so growth must stop at the limit and not round
    // up beyond it.
    EXPECT_EQ(list.capacity, kEffectListLimit) << "a refused append grew the list";
    EXPECT_EQ(list.entries, before) << "a refused append moved the list";
    // The refused entry was a Panning one, key 7, so a write over the last place would show up as
    // 7 instead of 6.
    EXPECT_EQ(list.entries[kEffectListLimit - 1].key, kAppendLevel) << "a refused append overwrote the last entry";
}

// One append to be judged: the values may be fewer than the slot limit because Append pads them
// with unset, and accepted tells whether the entry should join the list.
struct ValidationRow {
    const char* name;
    uint64_t key;
    std::vector<float> values;
    bool accepted;
};

TEST_F(EffectListAppending, RefusesNegativeValuesForParametersWithoutANegativeSide) {
    // The sign is judged per value and not per key: Chord accepts -2 as its first value but
    // refuses -1 as its second. The unset Reverb row shows that the unset marker has to be
    // recognised before any sign check rejects it.
    const ValidationRow rows[] = {
        {"a negative Reverb amount", kAppendReverb, {-0.1f, 3.0f}, false},
        {"a negative Reverb echo count", kAppendReverb, {0.1f, -3.0f}, false},
        {"a negative Chord variant", kChord, {2.0f, -1.0f}, false},
        {"a negative Level (centred)", kAppendLevel, {-10.0f}, true},
        {"a negative Harmony spread (centred)", kAppendHarmony, {3.0f, -3.0f}, true},
        {"a negative Chord size (centred)", kChord, {-2.0f, 1.0f}, true},
        {"an unset Reverb amount", kAppendReverb, {EffectValueUnset, 3.0f}, true},
    };
    for (const ValidationRow& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedEffectList list;
        // One entry goes in first, so an accepted append gives index 1 and count 2, while a
        // refused one must leave count 1. A refusal that cleared the list would give 0.
        ASSERT_EQ(list.Append(kAppendLevel, {1.0f}), 0);
        const int32_t result = list.Append(row.key, row.values);
        EXPECT_EQ(result, row.accepted ? 1 : -1) << "the append was judged wrongly";
        EXPECT_EQ(list.count, row.accepted ? 2 : 1) << "the count does not match the append's result";
    }
}

TEST_F(EffectListAppending, OnsetHoldsTheValueBackUntilTheOnset) {
    // The fixture's track ends at its start time, so this puts the end at 100 s, well beyond the
    // entry's span of 2 to 8 s.
    SetTrackEnd(100.0f);
    OwnedEffectList list;
    // A Level of 6 dB from 2.0 s, with the note's onset at 2.5 s; the second slot of Reverb stays unset.
    float values[kEffectValueSlotLimit] = {6.0f, EffectValueUnset};
    ASSERT_EQ(EffectListAppend(kAppendLevel, &list.entries, nullptr, &list.count, &list.capacity, values, true, 2.5f, 2.0f,
                               8.0f),
              0);
    // The onset envelope hangs on the current slot; the constant itself stays in the slot beside
    // it.
    const EffectEnvelope* envelope = list.entries[0].currentSlots[0].envelope;
    ASSERT_NE(envelope, nullptr) << "an onset after the start should add an envelope";
    ASSERT_EQ(envelope->count, 4u) << "the onset envelope has four points";
    // Point times count from the entry's start, so an onset at 2.5 s in an entry starting at 2.0 s
    // gives 2.5 - 2.0 = 0.5.
    EXPECT_FLOAT_EQ(envelope->points[1].time, 0.5f) << "the step should sit at the onset";
    EXPECT_FLOAT_EQ(envelope->points[3].time, kEffectFarTime) << "the last point should hold to any note's end";
    struct Sample {
        float time;
        float expected;
    };
    // Without a palette item the neutral slider value X is 0: X before the onset, c + X from it on.
    for (const Sample& sample : {Sample{2.1f, 0.0f}, Sample{2.49f, 0.0f}, Sample{2.6f, 6.0f}, Sample{7.0f, 6.0f}}) {
        SCOPED_TRACE("at " + std::to_string(sample.time) + " s");
        float out[kEffectValueSlotLimit] = {};
        EffectEnvelopeEvaluate(&list.entries[0], out, kEvaluateAllSlots, true, sample.time, 1.0f);
        EXPECT_NEAR(out[0], sample.expected, 0.01f) << "the onset envelope gives the wrong value";
    }
    EXPECT_EQ(list.entries[0].baseSlots[0].envelope, nullptr) << "base slots carry no envelopes";

    // Only given values get one.
    float reverb[kEffectValueSlotLimit] = {0.1f, EffectValueUnset};
    // The same onset of 2.5 s is used again, so the missing envelope on the second slot can only
    // come from its value being unset.
    ASSERT_EQ(EffectListAppend(kAppendReverb, &list.entries, nullptr, &list.count, &list.capacity, reverb, false, 2.5f, 2.0f,
                               8.0f),
              1);
    EXPECT_NE(list.entries[1].currentSlots[0].envelope, nullptr) << "the given value lost its onset envelope";
    EXPECT_EQ(list.entries[1].currentSlots[1].envelope, nullptr) << "an unset value got an onset envelope";
    EXPECT_EQ(list.entries[1].currentSlots[1].value, EffectValueUnset)
        << "without a palette item an unset value is stored as given";

    // Only an onset strictly later than the start of 2.0 s adds points: 2.0 is equal, 1.5 is
    // earlier, and -1 is what the fixture passes for no onset. The entries pile up in the same
    // list, so the returned index is used to find each one.
    for (float onset : {2.0f, 1.5f, -1.0f}) {
        SCOPED_TRACE("onset " + std::to_string(onset));
        float level[kEffectValueSlotLimit] = {6.0f, EffectValueUnset};
        const int32_t index =
            EffectListAppend(kAppendLevel, &list.entries, nullptr, &list.count, &list.capacity, level, true, onset, 2.0f, 8.0f);
        ASSERT_GE(index, 0);
        EXPECT_EQ(list.entries[index].currentSlots[0].envelope, nullptr) << "an onset not after the start added points";
    }
}

TEST_F(EffectListAppending, ShiftPitchTakesWholeSemitones) {
    struct Row {
        float given;
        float stored;
    };
    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3, where rounding halves to
    // even would give 2 and -2. The last row also passes if the result is negative zero, since
    // that compares equal to 0.
    for (const Row& row : {Row{2.5f, 3.0f}, Row{-2.5f, -3.0f}, Row{2.4f, 2.0f}, Row{-0.4f, 0.0f}}) {
        SCOPED_TRACE("given " + std::to_string(row.given));
        OwnedEffectList list;
        ASSERT_EQ(list.Append(kShiftPitch, {row.given, 30.0f}), 0);
        EXPECT_EQ(list.entries[0].currentSlots[0].value, row.stored) << "the semitones were not rounded half away";
        // Both slot arrays must hold the rounded number; otherwise a later restore from the base
        // would bring the fraction back.
        EXPECT_EQ(list.entries[0].baseSlots[0].value, row.stored) << "the base semitones differ from the current";
        EXPECT_EQ(list.entries[0].currentSlots[1].value, 30.0f) << "the cents were rounded too";
    }
}

TEST_F(EffectListAppending, NewEntryTakesTheEditingViewsBandAndItsOwnClampedValues) {
    // EditorBandPair outlives the test, so its values are saved here and written back below to
    // keep the defaults for whatever runs next.
    const float savedBand[2] = {EditorBandPair[0], EditorBandPair[1]};
    OwnedEffectList list;
    ASSERT_EQ(list.Append(kAppendPanning, {70000.0f}, 1.0f, 3.0f), 0);
    // The band is scaled by 512 and rounded to nearest: 17.72 * 512 = 9072.64 becomes 9073, which
    // truncation would make 9072, and 24.92 * 512 = 12759.04 becomes 12759.
    EXPECT_EQ(list.entries[0].bandTop, 9073) << "the default band top is 17.72 in 1/512 units";
    EXPECT_EQ(list.entries[0].bandBottom, 12759) << "the default band bottom is 24.92 in 1/512 units";
    EXPECT_EQ(list.entries[0].currentSlots[0].value, 65534.0f) << "the appended value was not clamped";
    EXPECT_EQ(list.entries[0].baseSlots[0].value, 65534.0f);
    EXPECT_EQ(list.entries[0].start, 1.0f);
    EXPECT_EQ(list.entries[0].end, 3.0f);

    EditorBandPair[0] = 2.0f;
    EditorBandPair[1] = 3.5f;
    ASSERT_EQ(list.Append(kAppendLevel, {1.0f}), 1);
    // The band is read at the moment of the append: 2.0 * 512 = 1024 and 3.5 * 512 = 1792.
    EXPECT_EQ(list.entries[1].bandTop, 1024) << "a new entry did not take the view's band";
    EXPECT_EQ(list.entries[1].bandBottom, 1792);
    EditorBandPair[0] = savedBand[0];
    EditorBandPair[1] = savedBand[1];

    // The same 70000 goes in again through the direct call, because the fixture's Append has
    // clamping switched on.
    float unclamped[kEffectValueSlotLimit] = {70000.0f, EffectValueUnset};
    ASSERT_EQ(EffectListAppend(kAppendPanning, &list.entries, nullptr, &list.count, &list.capacity, unclamped, false,
                               -1.0f, -1.0f, -1.0f),
              2);
    EXPECT_EQ(list.entries[2].currentSlots[0].value, 70000.0f) << "clamp off still clamped";
}

TEST_F(EffectListAppending, TrackEntryActsOnEveryLayerEvenWhereAnotherEntryLeftItsPlace) {
    OwnedEffectList list(true);
    ASSERT_EQ(list.Append(kAppendLevel, {1.0f}), 0);
    ASSERT_EQ(list.Append(kAppendLevel, {2.0f}), 1);
    ASSERT_NE(list.companions, nullptr) << "a track list should get companions";
    // The companion owns this block from here on. Its single layer id marks entry 1, so the test
    // can follow the companion when the entry moves.
    list.companions[1].layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    list.companions[1].layerIds[0] = 7;
    list.companions[1].count = 1;
    // Entry 1 and its companion move down to place 0, and place 1 becomes free for the next
    // append.
    EffectListRemoveAt(list.entries, &list.companions, &list.count, 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.companions[0].count, 1) << "the companion did not move with its entry";
    ASSERT_EQ(list.Append(kAppendLevel, {3.0f}), 1);
    // Place 1 last held the companion that moved. If the append kept the old pointer, two
    // companions would own one block and both would release it. A null list with count 0 means the
    // entry acts on every layer.
    EXPECT_EQ(list.companions[1].layerIds, nullptr) << "the new entry inherited a layer list it does not own";
    EXPECT_EQ(list.companions[1].count, 0);
}

}  // namespace
