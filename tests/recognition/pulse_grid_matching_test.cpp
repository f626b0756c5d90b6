// Pulse grids over candidate bars of listed notes: the pulse levels of 4/4, 6/8 and 3/4, an onset on a
// window's bounds, the consistency of a grid without onsets in and out of direct mode, a closer onset
// displacing a match, and the comparison of two grids (deviations within 15 % do not decide).
#include <gtest/gtest.h>

#include <vector>

#include "recognition/tempo/pulse_grid.h"
#include "tempo_fixture.h"

namespace {

using PulseGrids = TempoFixture;

std::vector<uint32_t> PulsesOf(const PulseGrid& grid, int level) { return grid.levels[level]->pulses; }

TEST_F(PulseGrids, LevelsClaimGroupStartsThenBeatsThenSubdivisions) {
    const struct {
        const char* name;
        uint32_t numerator, denominator;
        std::vector<uint32_t> level0, level1, level2;
    } rows[] = {
        {"4/4", 4, 4, {1, 5}, {3, 7}, {2, 4, 6, 8}},
        {"6/8", 6, 8, {}, {1, 4}, {2, 3, 5, 6}},
        {"3/4", 3, 4, {}, {1, 3, 5}, {2, 4, 6}},
        {"5/4 (no metre)", 5, 4, {}, {}, {}},
    };
    ListNotesAt({});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UseTimeSig(row.numerator, row.denominator);
        const TimeSpan bar = TimeSpanFromTimes(0.0, 3.2);
        const PulseGrid grid(&bar);
        EXPECT_EQ(PulsesOf(grid, 0), row.level0) << "wrong group starts";
        EXPECT_EQ(PulsesOf(grid, 1), row.level1) << "wrong beats";
        EXPECT_EQ(PulsesOf(grid, 2), row.level2) << "wrong subdivisions";
    }
    UseTimeSig(4, 4);
    const TimeSpan bar = TimeSpanFromTimes(1.0, 4.2);
    const PulseGrid grid(&bar);
    EXPECT_DOUBLE_EQ(grid.window, 3.2 / 32) << "a 4/4 window is not a 32nd of the bar";
    EXPECT_DOUBLE_EQ(grid.levels[1]->points[0].time, 1.0 + 0.8) << "pulse 3 is not a quarter into the bar";
}

TEST_F(PulseGrids, AnOnsetOnAWindowsUpperBoundIsOutsideIt) {
    // 4/4 over 8 s: pulses 1 s apart, windows of 0.25 s either side; pulse 2 at 1.0 s, pulse 4 at 3.0 s.
    ListNotesAt({0.75f, 3.25f, 7.99995f, 8.5f});
    const TimeSpan bar = TimeSpanFromTimes(0.0, 8.0);
    const PulseGrid grid(&bar);
    ASSERT_EQ(grid.onsets.size(), 2u) << "a note at the bar's end (within 0.0001 s) or after it was counted";
    EXPECT_EQ(grid.onsets[0].state, kOnsetMatched) << "an onset on the lower bound was not matched";
    EXPECT_EQ(grid.onsets[1].state, kOnsetUnmatched) << "an onset on the upper bound was matched";
    EXPECT_EQ(grid.levels[2]->matched, 1u);
    EXPECT_DOUBLE_EQ(grid.levels[2]->deviation, 0.25);
}

TEST_F(PulseGrids, AGridWithoutOnsetsIsConsistentOnlyOutOfDirectMode) {
    ListNotesAt({20.0f});
    const TimeSpan bar = TimeSpanFromTimes(0.0, 8.0);
    FreshState().direct = 1;
    const PulseGrid direct(&bar);
    EXPECT_TRUE(direct.HasNoOnsets());
    EXPECT_EQ(direct.consistent, 0u) << "an empty grid passed in direct mode";
    FreshState().direct = 0;
    const PulseGrid history(&bar);
    EXPECT_EQ(history.consistent, 1u) << "an empty grid failed out of direct mode";
}

TEST_F(PulseGrids, ACloserOnsetDisplacesTheMatchOfItsPoint) {
    // Pulse 5 (a group start) at 4.0 s: 3.8 takes it first, 4.05 is closer and takes it over.
    ListNotesAt({3.8f, 4.05f});
    const TimeSpan bar = TimeSpanFromTimes(0.0, 8.0);
    const PulseGrid grid(&bar);
    EXPECT_EQ(grid.onsets[0].state, kOnsetUnmatched) << "the displaced onset kept its match";
    EXPECT_EQ(grid.onsets[1].state, kOnsetDisplaced) << "the closer onset did not take the point";
    EXPECT_EQ(grid.levels[0]->matched, 1u);
    EXPECT_NEAR(grid.levels[0]->points[1].matchedTime, 4.05, 1e-6);
    EXPECT_NEAR(grid.levels[0]->deviation, 0.05, 1e-6);
    EXPECT_EQ(grid.unmatched, 1u);
}

TEST_F(PulseGrids, TheBetterGridHasSmallerDeviationsUnlessTheyAreWithin15Percent) {
    FreshState().direct = 0;
    ListNotesAt({0.1f, 2.1f, 4.1f, 6.1f});
    const TimeSpan onBeat = TimeSpanFromTimes(0.1, 8.1);
    const TimeSpan early = TimeSpanFromTimes(0.0, 8.0);
    const TimeSpan nearlyEarly = TimeSpanFromTimes(0.01, 8.01);
    const PulseGrid exact(&onBeat);
    const PulseGrid off(&early);
    const PulseGrid nearlyOff(&nearlyEarly);
    EXPECT_TRUE(exact.IsBetterThan(off)) << "a grid on the onsets lost to one 0.1 s off";
    EXPECT_FALSE(off.IsBetterThan(exact));
    EXPECT_FALSE(off.IsBetterThan(nearlyOff)) << "deviations within 15 % decided";
    EXPECT_FALSE(nearlyOff.IsBetterThan(off)) << "deviations within 15 % decided";
    EXPECT_FALSE(exact.IsBetterThan(exact)) << "a grid beat itself";
}

}  // namespace
