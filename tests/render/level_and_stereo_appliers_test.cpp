// Level, Stereo Panning and Stereo Pass on small one-harmonic bodies: the gain in decibels with its
// ceiling at full scale, per-frame gains from an envelope, the entry's time limits and the frame step,
// pans moved and held to the sides, and the pass window with its fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "render/effects/level_pan_appliers.h"

namespace {

using LevelApplier = ApplierFixture;

// Each row applies one gain to a flat body: the amplitude is multiplied by 10^(dB/20), rounded and
// held at 32767. For -6 dB the factor is about 0.5012, so 20000 becomes 10023.7 and is stored as
// 10024.
TEST_F(LevelApplier, ScalesAmplitudesByTheGainAndStopsAtFullScale) {
    struct Row {
        const char* name;
        float decibels;
        uint16_t amplitude;
        uint16_t expected;
    };
    // At +20 dB an amplitude of 3277 becomes 32770, just three steps too many, so that row pins
    // the limit itself.
    const Row rows[] = {
        {"+6 dB on 30000 reaches full scale", 6.0f, 30000, 32767},
        {"+20 dB is exactly ten times", 20.0f, 1000, 10000},
        {"+20 dB just past full scale", 20.0f, 3277, 32767},
        {"-20 dB is exactly a tenth", -20.0f, 1000, 100},
        {"-6 dB rounds to the nearest step", -6.0f, 20000, 10024},
        {"the bottom of the range silences", -50.0f, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(4, row.amplitude);
        // The arguments after the entry are the first frame, the end frame (not included), the
        // step, and the body's start on the track in seconds.
        LevelApply(body.get(), &Entry(6, {row.decibels}), 0, 4, 1, 0.0f);
        for (int32_t t = 0; t < 4; ++t) {
            EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, t), row.expected) << "frame " << t << " has the wrong level";
        }
    }
}

// The harmonics have 2, 1 and 3 layers, so a loop that stops at layer 0 or takes one layer count
// for all of them misses amplitudes.
TEST_F(LevelApplier, ActsOnEveryLayerOfEveryHarmonicOfAPercussionBodyToo) {
    BodyPtr body = MakeBody(3, {2, 1, 3}, true);
    FillTestSamples(body.get());
    LevelApply(body.get(), &Entry(6, {-20.0f}), 0, 3, 1, 0.0f);
    for (uint32_t k = 0; k < 3; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < 3; ++t) {
                // Adding 5 before the integer division rounds the tenth to the nearest step: 1234
                // gives 123, 1235 gives 124.
                const uint32_t expected = (TestAmplitude(k, l, t) + 5) / 10;
                EXPECT_EQ(AmplitudeOf(body.get(), k, l, t), expected)
                    << "harmonic " << k << " layer " << l << " frame " << t << " missed the level change";
            }
        }
    }
}

TEST_F(LevelApplier, FollowsItsEnvelopeFrameByFrame) {
    // -20 dB over the first half of the entry, +20 dB over the second.
    EffectEntry& entry = Entry(6, {0.0f}, 0.0f, 0.1f);
    // The entry's own 0 dB would change nothing, so the levels must come from these points. Frames
    // lie 10 ms apart, which puts frames 4 and 5 on the points at 0.04 s and 0.05 s; no frame
    // falls on the rise between them.
    SetEnvelope(entry, 0, {{0.0f, -20.0f}, {0.04f, -20.0f}, {0.05f, 20.0f}, {0.09f, 20.0f}});
    BodyPtr body = FlatBody(10, 1000);
    LevelApply(body.get(), &entry, 0, 10, 1, 0.0f);
    for (int32_t t = 0; t < 10; ++t) {
        const uint16_t expected = t < 5 ? 100 : 10000;
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, t), expected) << "frame " << t << " did not take its own gain";
    }
}

TEST_F(LevelApplier, KeepsToTheEntrysTimesAndTheFrameStep) {
    struct Row {
        const char* name;
        float start, end;         // entry span, track seconds
        int32_t first, last, step;
        std::vector<int32_t> changed;
    };
    // The body starts at 1.0 s, so frame t lies at 1.0 + 0.01 t, and a span of 1.025 to 1.065
    // takes in frames 3 to 6. Both limits fall between frames, where float rounding cannot move a
    // frame in or out. A limit of -1 means none, and an end of 0 lifts the start as well.
    const Row rows[] = {
        {"no time limits", -1.0f, -1.0f, 0, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"frames 3 to 6 by time", 1.025f, 1.065f, 0, 10, 1, {3, 4, 5, 6}},
        {"an end of 0 covers everything", 5.0f, 0.0f, 0, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"every second frame of a range", -1.0f, -1.0f, 2, 8, 2, {2, 4, 6}},
        {"a range past the body is held to it", -1.0f, -1.0f, 7, 50, 1, {7, 8, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(10, 1000);
        LevelApply(body.get(), &Entry(6, {-20.0f}, row.start, row.end), row.first, row.last, row.step, 1.0f);
        for (int32_t t = 0; t < 10; ++t) {
            const bool inside = std::find(row.changed.begin(), row.changed.end(), t) != row.changed.end();
            EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, t), inside ? 100 : 1000)
                << "frame " << t << (inside ? " was left out" : " was changed outside the entry");
        }
    }
}

// The two calls with a null must simply return. A null body leaves nothing to read back, so coming
// back is the check for that call.
TEST_F(LevelApplier, AnInactiveEntryOrMissingBodyChangesNothing) {
    BodyPtr body = FlatBody(4, 1000);
    LevelApply(body.get(), &Entry(6, {0.0f}), 0, 4, 1, 0.0f);
    LevelApply(nullptr, &Entry(6, {-20.0f}), 0, 4, 1, 0.0f);
    LevelApply(body.get(), nullptr, 0, 4, 1, 0.0f);
    for (int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, t), 1000) << "a Level of 0 dB changed frame " << t;
    }
}

using StereoPanApplier = ApplierFixture;

// The value is added in the pan's own units and the sum is held between -32767 and 32767. A value
// of 40000 does not fit in int16_t, so the sum has to be limited before it is narrowed.
TEST_F(StereoPanApplier, MovesEveryPanAndHoldsItToTheSides) {
    struct Row {
        const char* name;
        float value;
        int16_t pan;
        int16_t expected;
    };
    const Row rows[] = {
        {"a small move right", 1000.0f, -200, 800},
        {"a move left", -1500.5f, 0, -1500},
        {"past the right side", 40000.0f, 0, 32767},
        {"the largest move left from full right", -65534.0f, 32767, -32767},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(3);
        for (int32_t t = 0; t < 3; ++t) body->harmonics[0]->pan[t] = row.pan;
        StereoPanApply(body.get(), &Entry(7, {row.value}), 0, 3, 1, 0.0f);
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_EQ(PanOf(body.get(), 0, 0, t), row.expected) << "frame " << t << " has the wrong pan";
        }
    }
}

using StereoPassApplier = ApplierFixture;

// The pan decides how much amplitude stays. With the window at the centre, the share is whole from
// -4096 to 4096 and falls evenly to 0 at 8192 on either side: a pan of 5000 keeps (8192 - 5000) /
// 4096 = 0.779, so 1000 becomes 779.
TEST_F(StereoPassApplier, KeepsTheWindowFadesItsEdgesAndSilencesTheRest) {
    struct Row {
        const char* name;
        float value;        // 1.0 centres the window at 0 and still makes the entry active
        int16_t pan;
        uint16_t expected;  // of an amplitude of 1000
    };
    // With the window at a far side, a pan at that very end keeps its whole amplitude, so no fade
    // may apply there.
    const Row rows[] = {
        {"centre, left of the window", 1.0f, -9000, 0},
        {"centre, on the left edge", 1.0f, -8192, 0},
        {"centre, half way into the left fade", 1.0f, -6144, 500},
        {"centre, where the left fade ends", 1.0f, -4096, 1000},
        {"centre, in the middle", 1.0f, 0, 1000},
        {"centre, where the right fade starts", 1.0f, 4096, 1000},
        {"centre, in the right fade (truncated)", 1.0f, 5000, 779},
        {"centre, on the right edge", 1.0f, 8192, 0},
        {"centre, right of the window", 1.0f, 9000, 0},
        {"far right keeps a hard-right pan whole", 32767.0f, 32767, 1000},
        {"far right drops the middle", 32767.0f, 0, 0},
        {"far left keeps a hard-left pan whole", -32767.0f, -32767, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = FlatBody(2, 1000);
        for (int32_t t = 0; t < 2; ++t) body->harmonics[0]->pan[t] = row.pan;
        StereoPassApply(body.get(), &Entry(33, {row.value}), 0, 2, 1, 0.0f);
        for (int32_t t = 0; t < 2; ++t) {
            EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, t), row.expected) << "frame " << t << " passed the wrong amount";
            EXPECT_EQ(PanOf(body.get(), 0, 0, t), row.pan) << "Stereo Pass moved a pan";
        }
    }
}

}  // namespace
