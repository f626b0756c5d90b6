// Where times lie among a track's bar lines: the bar starting before a time (1 ms slack), the bar
// holding it, the fractional bar position, the span of its bar past the last line, and the mean bar
// length. Track start 1.0 s, bar lines at 2, 3, 5 and 6 s.
#include <gtest/gtest.h>

#include "document/timing/bar_positions.h"
#include "document/tracks/track_tempo.h"
#include "fep_owned_track_fixture.h"

namespace {

// Checks the bar queries against one track with bars of uneven length, so that a wrong bar or
// divisor shows in the result. SetUp adds the track and lays out bar 0 over 1-2 s, bar 1 over 2-3,
// bar 2 over 3-5 and bar 3 over 5-6. Two tests finish by clearing the bar count, a step that has
// to stay last in them.
class BarPositionQueries : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        SetBarLines(track, {2.0f, 3.0f, 5.0f, 6.0f});
        DLTracks[track].startTime = 1.0f;
    }
    int32_t track = -1;
};

}  // namespace

TEST_F(BarPositionQueries, BarSearchesHonourTheMillisecondSlack) {
    struct Row {
        const char* name;
        float time;
        uint32_t startingBefore;
        uint32_t containing;
    };
    // The searches part on a bar line: at 3.0 s bar 2 already holds the time, while bar 1 is the
    // last to start before it. At 1.0005 s bar 0 began within the slack, so no bar counts as
    // started.
    const Row rows[] = {
        {"start + 0.0005", 1.0005f, kNoBar, 0},
        {"start + 0.002", 1.002f, 0, 0},
        {"start - 0.0005", 0.9995f, kNoBar, 0},
        {"on bar line 1", 3.0f, 1, 2},
        {"inside bar 2", 4.0f, 2, 2},
        {"past the last line", 9.0f, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLBarStartingBefore(track, row.time), row.startingBefore) << "wrong bar starting before the time";
        EXPECT_EQ(DLBarContainingTime(track, row.time), row.containing) << "wrong bar holding the time";
    }
    EXPECT_EQ(DLBarStartingBefore(9, 2.0f), kNoBar) << "an invalid track gave a bar";
}

TEST_F(BarPositionQueries, PositionIsTheBarPlusItsShare) {
    struct Row {
        const char* name;
        float time;
        float expected;
    };
    // The share uses the bar's own length: 3.5 s is 0.5 s into the 2 s bar 2, giving 2.25. Nothing
    // is extrapolated outside: 8.0 s gives the bar count, 0.5 s gives -1.
    const Row rows[] = {
        {"at the start", 1.0f, 0.0f},       {"half through bar 0", 1.5f, 0.5f}, {"exactly on line 2", 5.0f, 3.0f},
        {"a quarter into bar 2", 3.5f, 2.25f}, {"past the last line", 8.0f, 4.0f}, {"before the start", 0.5f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(DLBarPositionAtTime(track, row.time), row.expected, 1e-5f) << "wrong bar position";
    }
    DLTracks[track].barCount = 0;
    EXPECT_EQ(DLBarPositionAtTime(track, 3.0f), 0.0f) << "a track without bar lines gave a position";
}

TEST_F(BarPositionQueries, SpanRepeatsTheLastBarPastTheLines) {
    float start = -1.0f;
    float end = -1.0f;
    // Repeats of bar 3 run over 6-7, 7-8 and 8-9 s, and 8.5 s falls in the third.
    ASSERT_EQ(DLBarSpanAtTime(&start, &end, track, 8.5f), 1u);
    EXPECT_FLOAT_EQ(start, 8.0f) << "the last bar's length (1 s) did not repeat";
    EXPECT_FLOAT_EQ(end, 9.0f);
    ASSERT_EQ(DLBarSpanAtTime(&start, &end, track, 4.0f), 1u);
    EXPECT_FLOAT_EQ(start, 3.0f) << "the span of an inner bar was wrong";
    EXPECT_FLOAT_EQ(end, 5.0f);
    ASSERT_EQ(DLBarSpanAtTime(&start, &end, track, 0.5f), 1u);
    EXPECT_FLOAT_EQ(start, 1.0f) << "a time before the start did not get bar 0";
    EXPECT_FLOAT_EQ(end, 2.0f);
    DLTracks[track].barCount = 0;
    EXPECT_EQ(DLBarSpanAtTime(&start, &end, track, 4.0f), 0u) << "a track without bar lines gave a span";
}

TEST_F(BarPositionQueries, MeanBarLengthOverARange) {
    // Both end bars count in full: 4.0 s lies inside bar 2, so the span runs on to 5 s.
    EXPECT_FLOAT_EQ(DLMeanBarLength(1.0f, 4.0f), (5.0f - 1.0f) / 3.0f) << "bars 0..2 span 4 s";
    EXPECT_FLOAT_EQ(DLMeanBarLength(3.0f, 3.0f), (6.0f - 3.0f) / 2.0f) << "bars 2..3 span 3 s";
    EXPECT_EQ(MeanBarLengthTempo, DLTrackTempo(-1)) << "the tempo used was not kept";
}
