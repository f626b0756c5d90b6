// The render-time hooks of added-sound effects: where each Reverb and Delay echo lies in the track's
// metre, the entries that shape each voice (level, pitch, delay), the tails after a note's end and the
// lengths of the evolving-effect codes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect_list_fixture.h"
#include "mixer_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/render_time_hooks.h"
#include "render/mix_list.h"

namespace {

// The hooks are called directly here, without running a mix. Each test lays a metre on track 0
// before it calls a hook, and the order matters: DLEchoDelay is given no bar length, so it has to
// find the metre through the track.
class EchoHooks : public MixerFixture {
protected:
    // Bars of barSeconds in a numerator/8 or numerator/4 metre from 0 s on.
    static void SetMetre(uint16_t numerator, float barSeconds) {
        DLTracks[0].timeSigNumerator = numerator;
        DLTracks[0].timeSigDenominator = 4;
        SetBars(0.0f, {barSeconds, 2.0f * barSeconds, 3.0f * barSeconds});
    }
};

}  // namespace

TEST_F(EchoHooks, EchoDelaysFollowTheMetreAndTheReverbTime) {
    // values go to Append as they stand: for a Delay the note value and the echo count, for a
    // Reverb the time in seconds and the echo count. echo counts from 0.
    struct Row {
        const char* name;
        uint16_t numerator;
        float bar;
        uint32_t type;
        std::vector<float> values;
        uint32_t echo;
        float expected;
    };
    // A Delay echo k sounds k + 1 steps after the note. In 4/4 with 2 s bars a beat is 0.5 s; note
    // value 2 steps half a beat, so echo 0 comes at 0.25 s and echo 2 at 3 x 0.25 = 0.75 s. Note
    // value 1 steps a quarter of a beat, 0.125 s, so echo 1 comes at 0.25 s. The Reverb rows
    // expect multiples of the reverb time: 1.5 x 0.1 s, 2.25 x 0.1 s and 1.5 x 0.004 s.
    const Row kRows[] = {
        {"Delay of note value 2 in 4/4 with 2 s bars, echo 0", 4, 2.0f, kEffectDelay, {2.0f, 3.0f}, 0, 0.25f},
        {"Delay of note value 2 in 4/4 with 2 s bars, echo 2", 4, 2.0f, kEffectDelay, {2.0f, 3.0f}, 2, 0.75f},
        {"Delay of note value 0 counts as 1", 4, 2.0f, kEffectDelay, {0.0f, 3.0f}, 1, 0.25f},
        {"Delay in 6/8 has a beat of half a bar", 6, 3.0f, kEffectDelay, {1.0f, 3.0f}, 0, 0.375f},
        {"Delay in 3/4 has a beat of a third of a bar", 3, 3.0f, kEffectDelay, {1.0f, 3.0f}, 0, 0.25f},
        {"Reverb 0.1 s with 2 early echoes: echo 1", 4, 2.0f, kEffectReverb, {0.1f, 4.0f}, 1, 0.15f},
        {"Reverb 0.1 s with 2 early echoes: echo 3 is late", 4, 2.0f, kEffectReverb, {0.1f, 4.0f}, 3, 0.225f},
        {"Reverb 0.004 s has no early echoes", 4, 2.0f, kEffectReverb, {0.004f, 4.0f}, 2, 0.006f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SetMetre(row.numerator, row.bar);
        OwnedEffectList list;
        ASSERT_GE(list.Append(row.type, row.values), 0) << "the effect could not be added";
        DLNote note{};
        note.start = note.placementStart = 0.5f;
        note.end = note.placementEnd = 0.6f;
        EXPECT_NEAR(DLEchoDelay(&note, &list.entries[0], row.echo), row.expected, 1e-5f)
            << "the echo sounds at the wrong time";
    }
}

TEST_F(EchoHooks, TailsTakeTheLongestEchoOfEachKind) {
    SetMetre(4, 2.0f);
    OwnedEffectList list;
    ASSERT_GE(list.Append(kEffectReverb, {0.1f, 4.4f}), 0);
    ASSERT_GE(list.Append(kEffectDelay, {2.0f, 3.7f}), 0);
    ASSERT_GE(list.Append(kEffectLevel, {6.0f}), 0);
    // One start value lies below its effect's tail and the other above it, so the loop shows both
    // a raise and a value that stays. The Level entry comes last and must alter neither.
    float reverb = 0.05f;
    float delay = 1.0f;
    for (uint16_t i = 0; i < list.count; ++i) DLEffectTails(&list.entries[i], -1, 2.0f, &reverb, &delay, false);
    EXPECT_NEAR(reverb, 0.4f, 1e-6f) << "a Reverb tail is its time times its rounded echo count";
    EXPECT_FLOAT_EQ(delay, 1.0f) << "a shorter Delay tail (3 x 0.25 s) lowered a longer one";
    delay = 0.0f;
    DLEffectTails(&list.entries[1], -1, 2.0f, &reverb, &delay, false);
    EXPECT_NEAR(delay, 0.75f, 1e-6f) << "a Delay tail is its step times its whole echo count";
}

TEST_F(EchoHooks, VoiceEntriesShapeEachVoice) {
    SetMetre(4, 2.0f);
    OwnedEffectList added;
    ASSERT_GE(added.Append(kEffectHarmony, {3.0f, -4.0f}, 0.5f, 1.5f), 0);
    ASSERT_GE(added.Append(kEffectReverb, {0.1f, 4.0f}), 0);
    ASSERT_GE(added.Append(kEffectDelay, {2.0f, 3.0f}), 0);
    ASSERT_GE(added.Append(kEffectChord, {3.0f, 0.0f}), 0);
    // The references are bound after the last Append, because an append that grows the list could
    // move its entries.
    const EffectEntry& harmony = added.entries[0];
    const EffectEntry& reverb = added.entries[1];
    const EffectEntry& delay = added.entries[2];
    const EffectEntry& chord = added.entries[3];
    const float half = 0.5f;
    const float six = 6.0f;
    // recordParameter is a pointer so that null can mean no parameter; voiceParameter is a plain
    // value, from which the Chord row takes its 7 semitones. value0 is not looked at where
    // appended is false.
    struct Row {
        const char* name;
        uint32_t type;
        const EffectEntry* added;
        uint32_t k;
        const float* recordParameter;
        float voiceParameter;
        bool appended;
        float value0;
    };
    const Row kRows[] = {
        {"Delay echo 1 is 10 dB down", kEffectLevel, &delay, 1, &half, half, true, -10.0f},
        {"Reverb echo 0 with parameter 0.5 is 24 dB down", kEffectLevel, &reverb, 0, &half, half, true, -24.0f},
        {"Reverb echo 2 without parameter is 18 dB down", kEffectLevel, &reverb, 2, nullptr, 0.0f, true, -18.0f},
        {"Harmony level is its second value", kEffectLevel, &harmony, 0, nullptr, 0.0f, true, -4.0f},
        {"Harmony index 3 is a minor third up", kEffectShiftPitch, &harmony, 0, nullptr, 0.0f, true, 3.0f},
        {"Harmony index 6 is no interval", kEffectShiftPitch, &harmony, 0, &six, 0.0f, true, 0.0f},
        {"Chord voice takes its semitones", kEffectShiftPitch, &chord, 1, nullptr, 7.0f, true, 7.0f},
        {"Delay voice has no pitch entry", kEffectShiftPitch, &delay, 0, nullptr, 0.0f, false, 0.0f},
        {"Scale correction of a harmony voice", kEffectScaleCorrection, &harmony, 0, nullptr, 0.0f, true, 100.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = SteadyPartial(10, 440.0f, 1000.0f, 0.0, 0.0);
        EXPECT_EQ(DLAddVoiceEntry(row.type, body.get(), row.added, row.k, row.recordParameter, row.voiceParameter),
                  row.appended);
        ASSERT_EQ(body->effectCount, row.appended ? 1u : 0u) << "the voice entry count is wrong";
        if (!row.appended) continue;
        const EffectEntry& entry = body->effects[0];
        EXPECT_EQ(EffectKeyType(entry.key), row.type);
        EXPECT_NEAR(entry.currentSlots[0].value, row.value0, 1e-4f) << "the voice is shaped wrongly";
        EXPECT_EQ(entry.start, row.added->start) << "the voice entry does not keep the effect's span";
        EXPECT_EQ(entry.end, row.added->end);
    }
}

// An envelope is added to its slot's constant, but the step from index to semitones is not linear.
// Each point is therefore turned into the interval of constant plus point, less the interval of
// the constant: point 0 gives -12 - (-12) = 0.
TEST_F(EchoHooks, HarmonyEnvelopeBecomesAnIntervalEnvelope) {
    SetMetre(4, 2.0f);
    OwnedEffectList added;
    ASSERT_GE(added.Append(kEffectHarmony, {1.0f, 0.0f}, 0.0f, 2.0f), 0);
    SetEnvelope(added.entries[0], 0, {{0.0f, 0.0f}, {0.5f, 2.0f}, {kEffectFarTime, 4.0f}});
    BodyPtr body = SteadyPartial(10, 440.0f, 1000.0f, 0.0, 0.0);
    ASSERT_TRUE(DLAddVoiceEntry(kEffectShiftPitch, body.get(), &added.entries[0], 0, nullptr, 0.0f));
    const EffectEntry& entry = body->effects[0];
    ASSERT_FLOAT_EQ(entry.currentSlots[0].value, -12.0f) << "index 1 is an octave down";
    const EffectEnvelope* shape = entry.currentSlots[0].envelope;
    ASSERT_NE(shape, nullptr) << "the Harmony's envelope was not carried to the voice";
    ASSERT_EQ(shape->count, 3u);
    // Index 1 + 2 = 3 (a minor third, +3) and 1 + 4 = 5 (two octaves, +24), relative to -12.
    EXPECT_FLOAT_EQ(shape->points[1].time, 0.5f);
    EXPECT_FLOAT_EQ(shape->points[1].value, 15.0f) << "the voice does not follow the Harmony's interval";
    EXPECT_FLOAT_EQ(shape->points[2].value, 36.0f);
    EXPECT_FLOAT_EQ(shape->points[0].value, 0.0f);
}

TEST_F(EchoHooks, LengthCodesCountBeatsOfTheMetre) {
    // Indexed by code. Codes 1 to 6 double from an eighth of a beat, 0.0625 s, up to the whole bar
    // of 2 s, with code 4 as one beat; codes 0 and 8 give 0 and code 7 gives -1.
    const float kFourFour[] = {0.0f, 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, -1.0f, 0.0f};
    SetMetre(4, 2.0f);
    for (int32_t code = 0; code <= 8; ++code) {
        EXPECT_FLOAT_EQ(DLNoteLengthForCode(code, 2.0f), kFourFour[code]) << "4/4 code " << code;
    }
    // Code 4 is one beat here too: a numerator of 6 makes two beats of the 3 s bar, not six of 0.5
    // s.
    SetMetre(6, 3.0f);
    EXPECT_FLOAT_EQ(DLNoteLengthForCode(4, 3.0f), 1.5f) << "a 6/8 beat is half the bar";
    EXPECT_FLOAT_EQ(DLHarmonyInterval(-1.0f), 0.0f) << "a negative Harmony index gives no interval";
    EXPECT_FLOAT_EQ(DLHarmonyInterval(4.6f), 24.0f) << "the Harmony index rounds";
}
