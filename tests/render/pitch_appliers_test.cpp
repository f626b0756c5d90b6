// Shift Formant, Shift Pitch, Expand Pitch and Invert Pitch on small bodies: the new target pitch of
// each frame, the 33 .. 2217 Hz note range, harmonics that follow the pitch only in the re-pitching
// render modes, the entry's time limits, neutral entries and percussion notes left alone, and the
// centre Expand Pitch turns around.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"
#include "render/effects/pitch_appliers.h"

namespace {

// Pitch numbers count semitones with 69 at the 440 Hz reference, so 57 is 220 Hz and 60 is about
// 261.6 Hz. Expected values further down are worked out as pitch numbers and turned into Hz here.
double PitchNumberHz(double p) { return DLPitchToFrequency(p, 440.0); }

using ShiftPitchApplier = ApplierFixture;

// The shift multiplies each pitch by 2 to the power of (semitones + cents / 100) / 12 and then
// limits it: 1000 Hz raised two octaves would be 4000 and stops at 2217, and 100 Hz lowered two
// octaves would be 25 and stops at 33.
TEST_F(ShiftPitchApplier, MovesTheTargetPitchWithinTheNoteRange) {
    struct Row {
        const char* name;
        float semitones, cents, pitch;
        int32_t mode;
        double expectedPitch, expectedHarmonic;
    };
    // One semitone plus 50 cents is 1.5 semitones, which takes 220 Hz to about 239.9 Hz.
    const double upOneAndAHalf = 220.0 * std::exp2(1.5 / 12.0);
    const Row rows[] = {
        {"an octave up, harmonics follow (mode 0)", 12.0f, 0.0f, 220.0f, 0, 440.0, 440.0},
        {"an octave up, harmonics follow (mode 8)", 12.0f, 0.0f, 220.0f, 8, 440.0, 440.0},
        {"an octave up in a preview, harmonics stay", 12.0f, 0.0f, 220.0f, 1, 440.0, 220.0},
        {"a semitone and 50 cents", 1.0f, 50.0f, 220.0f, 0, upOneAndAHalf, upOneAndAHalf},
        {"two octaves up stop at 2217 Hz", 24.0f, 0.0f, 1000.0f, 0, 2217.0, 2217.0},
        {"two octaves down stop at 33 Hz", -24.0f, 0.0f, 100.0f, 0, 33.0, 33.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(4, 1000, row.pitch);
        // Slot 0 of the entry holds the semitones and slot 1 the cents. The body is changed in
        // place, so each row builds a new one.
        EXPECT_TRUE(DLApplyShiftPitch(body.get(), &Entry(15, {row.semitones, row.cents}), row.mode, 0, 4, 0.0f))
            << "an active Shift Pitch reported no change";
        for (int32_t t = 0; t < 4; ++t) {
            EXPECT_NEAR(body->pitch[t], row.expectedPitch, 1e-3) << "frame " << t << " has the wrong target pitch";
            // Pitch and harmonic need separate checks because they part in mode 1, where the pitch
            // reads 440 Hz and the harmonic still 220.
            EXPECT_NEAR(FrequencyOf(body.get(), 0, 0, t), row.expectedHarmonic, 1e-3)
                << "frame " << t << "'s harmonic did not follow the pitch as the mode asks";
            EXPECT_FLOAT_EQ(body->formant[t], row.pitch) << "Shift Pitch moved the data pitch";
        }
    }
}

// 3000 Hz is above the 2217 Hz limit, so a zero shift that still went through the limiting step
// would pull these frames down. Neutral has to mean that nothing is written, not that 0 semitones
// are applied.
TEST_F(ShiftPitchApplier, NeutralEntryLeavesEvenOutOfRangePitchesAlone) {
    BodyPtr body = FlatBody(3, 1000, 3000.0f);
    EXPECT_FALSE(DLApplyShiftPitch(body.get(), &Entry(15, {0.0f, 0.0f}), 0, 0, 3, 0.0f))
        << "a neutral Shift Pitch reported a change";
    for (int32_t t = 0; t < 3; ++t) {
        EXPECT_FLOAT_EQ(body->pitch[t], 3000.0f) << "a neutral Shift Pitch clamped frame " << t;
    }
}

// Frames are 10 ms apart and frame 0 lies at 1.0 s, the last argument. Frame 2 at 1.02 s is before
// 1.025 and frame 7 at 1.07 s is after 1.065, which leaves frames 3 to 6 to move. Both limits fall
// between frame times, so float rounding cannot change the outcome.
TEST_F(ShiftPitchApplier, OnlyFramesWithinTheEntrysTimesMove) {
    BodyPtr body = FlatBody(10, 1000, 220.0f);
    DLApplyShiftPitch(body.get(), &Entry(15, {12.0f, 0.0f}, 1.025f, 1.065f), 0, 0, 10, 1.0f);
    for (int32_t t = 0; t < 10; ++t) {
        const float expected = (t >= 3 && t <= 6) ? 440.0f : 220.0f;
        EXPECT_NEAR(body->pitch[t], expected, 1e-3) << "frame " << t << " is on the wrong side of the entry's times";
    }
}

using PitchAppliers = ApplierFixture;

TEST_F(PitchAppliers, PercussionNotesAreLeftAlone) {
    DLNote note{};
    // 57 is 220 Hz, away from the body's 200 Hz, so doubling the distance to it would show if
    // Expand Pitch ran. The same body goes through all four effects, and a change by any of them
    // would still be there at the end.
    note.part.pitch = 57.0f;
    BodyPtr body = FlatBody(4, 1000, 200.0f, true);
    EXPECT_FALSE(DLApplyShiftPitch(body.get(), &Entry(15, {12.0f, 0.0f}), 0, 0, 4, 0.0f)) << "Shift Pitch";
    EXPECT_FALSE(DLApplyShiftFormant(body.get(), &Entry(9, {12.0f}), 0, 4, 0.0f)) << "Shift Formant";
    EXPECT_FALSE(DLApplyExpandPitch(body.get(), &Entry(21, {2.0f}), 0, 0, 4, &note, 0.0f)) << "Expand Pitch";
    EXPECT_FALSE(DLApplyInvertPitch(body.get(), &Entry(22, {40.0f}), 0, 0, 4, 0.0f)) << "Invert Pitch";
    EXPECT_FLOAT_EQ(body->pitch[0], 200.0f) << "a pitch effect moved a percussion note's pitch";
    EXPECT_FLOAT_EQ(body->formant[0], 200.0f) << "a pitch effect moved a percussion note's data pitch";
    EXPECT_FLOAT_EQ(FrequencyOf(body.get(), 0, 0, 0), 200.0f) << "a pitch effect moved a percussion frequency";
}

// This effect writes the formant array and no other checked value. It has no upper limit like the
// target pitch's: 2000 Hz raised an octave becomes 4000.
TEST_F(PitchAppliers, ShiftFormantMovesOnlyTheDataPitchWithoutLimits) {
    struct Row {
        const char* name;
        float semitones, formant, expected;
    };
    const Row rows[] = {
        {"an octave up", 12.0f, 220.0f, 440.0f},
        {"an octave down", -12.0f, 220.0f, 110.0f},
        {"past the note range", 12.0f, 2000.0f, 4000.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(3, 1000, 220.0f);
        for (int32_t t = 0; t < 3; ++t) body->formant[t] = row.formant;
        DLApplyShiftFormant(body.get(), &Entry(9, {row.semitones}), 0, 3, 0.0f);
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_NEAR(body->formant[t], row.expected, 1e-3) << "frame " << t << " has the wrong data pitch";
            EXPECT_FLOAT_EQ(body->pitch[t], 220.0f) << "Shift Formant moved the target pitch";
            EXPECT_FLOAT_EQ(FrequencyOf(body.get(), 0, 0, t), 220.0f) << "Shift Formant moved a harmonic";
        }
    }
}

// Frames at pitch numbers 57, 59, 55, no pitch, 62; the note's stored pitch is 57.
class PitchNumberAppliers : public ApplierFixture {
protected:
    void SetUp() override {
        ApplierFixture::SetUp();
        MakeFrames();
    }

    // The appliers overwrite the pitches in place, so a test that loops over rows calls this again
    // before each one.
    void MakeFrames() {
        note.part.pitch = 57.0f;
        body = FlatBody(5, 1000, 220.0f);
        const double numbers[] = {57.0, 59.0, 55.0, 0.0, 62.0};
        for (int32_t t = 0; t < 5; ++t) {
            // A frame without pitch is stored as 0 Hz. Converting the number 0 instead would give
            // a real pitch of about 8.2 Hz, and the frame would count as voiced.
            body->pitch[t] = numbers[t] > 0.0 ? static_cast<float>(PitchNumberHz(numbers[t])) : 0.0f;
            body->harmonics[0]->frequency[t] = body->pitch[t];
        }
    }

    // Takes one number per frame, five in all, with 0 for no pitch. The upper limit is applied to
    // the expected value too: 97 is about 2217.5 Hz and is compared as 2217.
    void ExpectPitchNumbers(const std::vector<double>& expected) {
        for (int32_t t = 0; t < 5; ++t) {
            const double hz = expected[t] > 0.0 ? std::min(2217.0, PitchNumberHz(expected[t])) : 0.0;
            EXPECT_NEAR(body->pitch[t], hz, 1e-2) << "frame " << t << " has the wrong target pitch";
        }
    }

    DLNote note{};
    BodyPtr body;
};

// The new number is centre + factor x (number - centre) with the centre at 57. Doubling sends 62
// to 57 + 2 x 5 = 67, and a factor of 8 sends it to 97, where the range limit takes over. The
// frame without pitch stays at 0.
TEST_F(PitchNumberAppliers, ExpandPitchScalesTheDistanceFromTheNotesPitch) {
    struct Row {
        const char* name;
        float expansion;  // the constant
        bool negated;     // an envelope takes 2 x the constant off it over the whole entry
        std::vector<double> expected;
    };
    const Row rows[] = {
        {"doubled", 2.0f, false, {57.0, 61.0, 53.0, 0.0, 67.0}},
        {"halved", 0.5f, false, {57.0, 58.0, 56.0, 0.0, 59.5}},
        {"widened past the note range", 8.0f, false, {57.0, 73.0, 41.0, 0.0, 97.0}},
        {"mirrored by an envelope below zero", 1.0f, true, {57.0, 55.0, 59.0, 0.0, 52.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeFrames();
        EffectEntry& entry = Entry(21, {row.expansion});
        // Two points of equal value make the envelope flat across the body. It adds to the
        // constant, so 1 - 2 = -1 is the factor in force and 59 lands on 55.
        if (row.negated) SetEnvelope(entry, 0, {{0.0f, -2.0f * row.expansion}, {kEffectFarTime, -2.0f * row.expansion}});
        DLApplyExpandPitch(body.get(), &entry, 0, 0, 5, &note, 0.0f);
        ExpectPitchNumbers(row.expected);
    }
}

// Each number becomes 2 x axis - number, so 62 turns into 114 - 62 = 52. No note is passed,
// because the axis comes from the slot and not from the note's pitch.
TEST_F(PitchNumberAppliers, InvertPitchMirrorsAboutTheAxis) {
    // Slot value 31 puts the axis at pitch number 57.
    DLApplyInvertPitch(body.get(), &Entry(22, {31.0f}), 0, 0, 5, 0.0f);
    ExpectPitchNumbers({57.0, 55.0, 59.0, 0.0, 52.0});
    EXPECT_NEAR(FrequencyOf(body.get(), 0, 0, 1), PitchNumberHz(55.0), 1e-2)
        << "the harmonic did not follow the inverted pitch in mode 0";
}

TEST_F(PitchNumberAppliers, ExpandPitchCentresOnTheBodyWhileItAwaitsRendering) {
    // A flat 220 Hz note whose stored pitch (60) no longer matches its body.
    body = FlatBody(40, 1000, 220.0f);
    note.part.pitch = 60.0f;
    // The body sits at 57 and the stored pitch at 60, so the result is 60 + 2 x (57 - 60) = 54,
    // about 185 Hz.
    DLApplyExpandPitch(body.get(), &Entry(21, {2.0f}), 1, 0, 40, &note, 0.0f);
    EXPECT_NEAR(body->pitch[10], PitchNumberHz(54.0), 1e-2)
        << "a settled body did not expand around the note's stored pitch";

    // The first call moved the old body, so the second case needs a new one. The stored pitch is
    // still 60, which leaves the flag as the difference between the cases.
    body = FlatBody(40, 1000, 220.0f);
    body->flags |= kNoteDataRefreshRender;
    DLApplyExpandPitch(body.get(), &Entry(21, {2.0f}), 1, 0, 40, &note, 0.0f);
    // With the centre on the body's own pitch the distance is zero and doubling it changes
    // nothing. The 0.5 Hz tolerance lets that centre be off by about 4 cents.
    EXPECT_NEAR(body->pitch[10], 220.0, 0.5) << "a body awaiting rendering did not expand around its own pitch";
}

}  // namespace
