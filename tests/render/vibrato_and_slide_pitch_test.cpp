// Vibrato and Slide Pitch bending the target pitch of small bodies (10 ms frames at 220 Hz): the
// oscillator's flat-centred swing and its defaults, the depth weighted by the note's loudness around
// each frame, a slide an octave up, the note range's ceiling, unvoiced frames, and the harmonics that
// follow the pitch in the re-pitching render mode only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "render/effects/pitch_curve_appliers.h"

namespace {

using PitchCurve = ApplierFixture;

// Checks the pitch curves of Vibrato and Slide Pitch, first Vibrato as a bare function of time,
// then both as written into small bodies by PitchCurveApply. Those tests build a flat body, apply
// one effect entry with a curve function, and compare body->pitch with a value worked out here,
// frame f lying at 0.01 * f seconds. The expected vibrato is depth * sin(2 pi * rate * t) - depth
// / 3.75 semitones, so a depth of 1 swings from about +0.73 to -1.27.
constexpr double kPi = 3.141592653589793;

double SemitonesFrom(double hz, double from) { return 12.0 * std::log2(hz / from); }

TEST(VibratoPitchCurve, SwingsAroundACentreSlightlyFlat) {
    struct Row {
        const char* name;
        double elapsed, depth, rate;
        double semitones;
    };
    // At rate 1 the elapsed time is the phase in cycles, so 0.25 is the crest and 0.75 the trough.
    // In the last row 1/28 s is a quarter of a 7 Hz period, the crest again.
    const Row rows[] = {
        {"top of a 1-semitone swing", 0.25, 1.0, 1.0, 1.0 - 1.0 / 3.75},
        {"bottom of a 1-semitone swing", 0.75, 1.0, 1.0, -1.0 - 1.0 / 3.75},
        {"the centre crossing", 0.5, 1.0, 1.0, -1.0 / 3.75},
        {"depth 0 is 0.15 semitones", 0.25, 0.0, 1.0, 0.15 - 0.15 / 3.75},
        {"rate 0 runs at 7 Hz", 1.0 / 28.0, 2.0, 0.0, 2.0 - 2.0 / 3.75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(SemitonesFrom(VibratoPitch(row.elapsed, 1.0, 220.0, row.depth, row.rate), 220.0), row.semitones,
                    1e-9)
            << "the vibrato bends to the wrong pitch";
    }
}

TEST_F(PitchCurve, TheVibratosDepthFollowsTheLoudnessAroundEachFrame) {
    struct Row {
        const char* name;
        uint16_t level;
        double weight;
    };
    // The weight is level / 4096, at most 1: 1024 gives 0.25, and 20000 gives 1 where the plain
    // ratio would be 4.88.
    const Row rows[] = {{"at 4096 the full depth", 4096, 1.0}, {"at 1024 a quarter", 1024, 0.25}, {"louder is capped", 20000, 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(40, row.level);
        ASSERT_TRUE(PitchCurveApply(body.get(), &Entry(1, {1.0f, 5.0f}), VibratoPitch, 1, 0, 40, 1, 0.0f))
            << "the vibrato wrote nothing";
        // A 5 Hz period is 20 frames, so 5, 10 and 15 are crest, centre and trough, and 22 falls
        // in the second period.
        for (int32_t f : {5, 10, 15, 22}) {
            const double depth = row.weight;
            // The weight scales the flat offset as well as the swing: at a quarter depth the crest
            // lies at 0.25 - 0.067 = 0.183 semitones.
            const double expected = depth * std::sin(2.0 * kPi * 5.0 * 0.01 * f) - depth / 3.75;
            EXPECT_NEAR(SemitonesFrom(body->pitch[f], 220.0), expected, 1e-4) << "frame " << f << " is bent wrongly";
        }
        EXPECT_FLOAT_EQ(FrequencyOf(body.get(), 0, 0, 5), 220.0f) << "a harmonic moved outside the re-pitching mode";
    }
}

TEST_F(PitchCurve, AVibratoAtRateZeroWeighsTheLoudnessOverItsOwnPeriod) {
    // Loud for 20 frames, then silent. At 7 Hz the window reaches 4 frames either side, so frame 22
    // hears two loud frames of nine.
    BodyPtr body = FlatBody(40, 4096);
    for (int32_t t = 20; t < 40; ++t) body->harmonics[0]->amplitude[t] = 0;
    ASSERT_TRUE(PitchCurveApply(body.get(), &Entry(1, {1.0f, 0.0f}), VibratoPitch, 1, 0, 40, 1, 0.0f))
        << "the vibrato wrote nothing";
    // The window of frame 22 runs from 18 to 26, where only 18 and 19 are loud. That of frame 10,
    // checked below, is loud throughout and keeps the full depth.
    const double depth = 2.0 / 9.0;
    const double expected = depth * std::sin(2.0 * kPi * 7.0 * 0.22) - depth / 3.75;
    EXPECT_NEAR(SemitonesFrom(body->pitch[22], 220.0), expected, 1e-4) << "the loudness window is wrong";
    EXPECT_NEAR(SemitonesFrom(body->pitch[10], 220.0), std::sin(2.0 * kPi * 7.0 * 0.1) - 1.0 / 3.75, 1e-4)
        << "a loud frame lost depth";
}

TEST_F(PitchCurve, ASlideRisesAnOctaveInSixSecondsAndKeepsToTheNoteRange) {
    struct Row {
        const char* name;
        float pitch;
        float slope;
        int32_t frame;
        float expected;
    };
    // The shift is slope times seconds: 2 * 6 = 12 semitones doubles 220 Hz. In the last two rows
    // 48 semitones would lead to 24000 Hz and 2.5 Hz, so the limits decide the result.
    const Row rows[] = {
        {"+2 semitones a second, after 6 s", 220.0f, 2.0f, 600, 440.0f},
        {"+2 semitones a second, after 3 s", 220.0f, 2.0f, 300, 311.12698f},
        {"-2 semitones a second, after 6 s", 220.0f, -2.0f, 600, 110.0f},
        {"held at 2217 Hz", 1500.0f, 8.0f, 600, 2217.0f},
        {"held at 33 Hz", 40.0f, -8.0f, 600, 33.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(601, 1000, row.pitch);
        PitchCurveApply(body.get(), &Entry(5, {row.slope}), SlidePitch, 1, 0, 601, 1, 0.0f);
        EXPECT_NEAR(body->pitch[row.frame], row.expected, row.expected * 1e-4) << "the slide reached the wrong pitch";
        EXPECT_FLOAT_EQ(body->pitch[0], row.pitch) << "the slide does not start from the note's pitch";
    }
}

TEST_F(PitchCurve, UnvoicedFramesStayAndTheRepitchingModeMovesTheHarmonics) {
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "re-pitching mode" : "another mode");
        BodyPtr body = FlatBody(10, 1000);
        body->pitch[3] = 0.0f;
        PitchCurveApply(body.get(), &Entry(5, {6.0f}), SlidePitch, mode, 0, 10, 1, 0.0f);
        EXPECT_EQ(body->pitch[3], 0.0f) << "an unvoiced frame was given a pitch";
        // Frame 8 counts its full 0.08 s, so the unvoiced frame 3 does not pause the slide: 0.48
        // semitones give about 226.2 Hz.
        const double expected = 220.0 * std::exp2(6.0 * 0.08 / 12.0);
        EXPECT_NEAR(body->pitch[8], expected, 1e-3) << "the slide is wrong";
        EXPECT_NEAR(FrequencyOf(body.get(), 0, 0, 8), mode == 0 ? expected : 220.0, 1e-3)
            << "the harmonic did not follow the mode";
    }
}

}  // namespace
