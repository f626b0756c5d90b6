// The bar that holds a time and that bar's length, as the renderer reads them (also for a note and its
// effect tail), the stereo gains of a pan value, and the moments of a weighted split.
#include <gtest/gtest.h>

#include "document/tracks/pan_gains.h"
#include "note_render_fixture.h"
#include "document/tracks/pan_gains.h"
#include "render/bar_tables.h"
#include "render/note_effect_tail.h"
#include "render/split_moments.h"

// Checks lookups and small calculations against hand-worked expected values. The bar tests share
// the fixture's track state: SetBars lays down the bars, and the lookups then read them by track
// index, so it has to run before any lookup that expects a bar. The split and pan tests need no
// fixture and pass plain arrays. Table rows run under SCOPED_TRACE with non-fatal EXPECT checks,
// so a failure names its row and the later rows still run.
class BarTables : public RenderTrackFixture {};

TEST_F(BarTables, IndexAndDurationOfTheBarHoldingATime) {
    // Bars: [1, 3), [3, 5), [5, 8); time step 0.01 s, so a time counts into the next bar only from
    // 0.011 s before its line on.
    SetBars(1.0f, {3.0f, 5.0f, 8.0f});
    struct Row {
        const char* name;
        float t;
        uint32_t index;
        float duration;
    };
    // Times outside the bars still get a length. Before the start, the first bar answers with 3 -
    // 1 = 2 s. Past the last line the index is 3, one beyond the last bar, while the length stays
    // 8 - 5 = 3 s, so that index must not be used unchecked to pick a bar.
    const Row kRows[] = {
        {"before the start", 0.0f, 0, 2.0f},
        {"inside the first bar", 2.0f, 0, 2.0f},
        {"just before the first line", 2.988f, 0, 2.0f},
        {"on the first line", 2.99f, 1, 2.0f},
        {"inside the third bar", 6.0f, 2, 3.0f},
        {"after the last line", 20.0f, 3, 3.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLTrackBarIndexAt(-1, row.t), row.index) << "wrong bar index";
        EXPECT_FLOAT_EQ(DLTrackBarDurationAt(-1, row.t), row.duration) << "wrong bar length";
    }
}

TEST_F(BarTables, TracksWithoutBarsOrMissingTracksGiveZero) {
    EXPECT_EQ(DLTrackBarIndexAt(-1, 2.0f), 0u) << "a track without bar lines has no bar index";
    EXPECT_FLOAT_EQ(DLTrackBarDurationAt(-1, 2.0f), 0.0f) << "a track without bar lines has no bar length";
    // Bars must exist before track 5 is asked, so that its zero comes from the missing track and
    // not from missing bar lines.
    SetBars(0.0f, {2.0f});
    EXPECT_FLOAT_EQ(DLTrackBarDurationAt(5, 1.0f), 0.0f) << "a missing track has no bar length";
    EXPECT_FLOAT_EQ(DLTrackBarDurationAt(0, 9.0f), 2.0f) << "one bar line: its bar runs from the track's start";
}

TEST_F(BarTables, NoteBarIsTheBarAtItsPlacementMiddle) {
    SetBars(0.0f, {2.0f, 5.0f});
    BodyPtr body = MakeBody(100, {1});  // 1 s long
    struct Row {
        const char* name;
        float start;
        float bar;
    };
    // The second note starts at 1.6 s, inside the first bar, but its middle is 2.1 s, which gives
    // 5 - 2 = 3 s. A lookup by start time would give 2 s.
    const Row kRows[] = {{"middle in the first bar", 0.5f, 2.0f}, {"middle in the second bar", 1.6f, 3.0f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const DLNote note = PlacedNote(body.get(), row.start);
        EXPECT_FLOAT_EQ(DLNoteBarDuration(&note, -1), row.bar) << "wrong bar length for the note";
        EXPECT_FLOAT_EQ(DLNoteEffectTail(&note, -1), 0.0f) << "a note without reverb or delay has no tail";
    }
    DLNote bare{};
    EXPECT_FLOAT_EQ(DLNoteEffectTail(&bare, -1), 0.0f) << "a note without a body has no tail";
}

TEST(SplitMoments, MeansAndSpreadOfBothRanges) {
    const double kWeights[] = {0.0, 2.0, 2.0, 0.0, 1.0, 0.0, 3.0};
    struct Row {
        const char* name;
        int32_t a, b, c;
        double first, second, spread;
    };
    // The ranges are [a, b) and [b, c), and the spread adds weighted squared distances from both
    // means without dividing by the weight. In the first row, indices 4 and 6 weigh 1 and 3: mean
    // 22 / 4 = 5.5, spread 2.25 + 0.75 = 3. A first range of zero total weight adds nothing to the
    // spread.
    const Row kRows[] = {
        {"two groups", 0, 3, 7, 1.5, 5.5, 1.0 + 3.0},
        {"an empty first range", 0, 1, 4, kSplitMeanOfNothing, 1.5, 1.0},
        {"a first range of zero weight", 3, 4, 7, kSplitMeanOfNothing, 5.5, 2.25 + 0.75},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        double first = 0.0;
        double second = 0.0;
        EXPECT_DOUBLE_EQ(SplitMoments(kWeights, row.a, row.b, row.c, &first, &second), row.spread) << "wrong spread";
        EXPECT_DOUBLE_EQ(first, row.first) << "wrong mean of the first range";
        EXPECT_DOUBLE_EQ(second, row.second) << "wrong mean of the second range";
    }
}

TEST(PanGains, StereoGainsAndMonoLeftOnly) {
    struct Row {
        const char* name;
        int32_t pan;
        uint32_t mode;
        float left;
        float right;
    };
    // In the stereo rows the gains are 1 - pan / 32767 and 1 + pan / 32767, so they sum to 2.
    const Row kRows[] = {{"centre", 0, 2, 1.0f, 1.0f},
                         {"full left", -32767, 2, 2.0f, 0.0f},
                         {"full right", 32767, 2, 0.0f, 2.0f},
                         {"quarter right", 16383, 2, 0.5f, 1.5f},
                         {"mono writes only the left gain", 32767, 1, 1.0f, -7.0f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The preset -7 lies outside the 0 to 2 gain range, so an unwritten slot shows up.
        float gains[2] = {-7.0f, -7.0f};
        DLPanGains(gains, row.pan, row.mode);
        EXPECT_NEAR(gains[0], row.left, 1e-4f) << "wrong left gain";
        EXPECT_NEAR(gains[1], row.right, 1e-4f) << "wrong right gain";
    }
}
