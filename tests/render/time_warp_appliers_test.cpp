// Warp Time and Fit To Bars on the per-frame durations of small bodies: the stretch ratio of a value,
// warps within the entry's times, bodies without durations left alone, and the fit of an entry's span
// to whole bars counted from the bar line at or before its start (past the last bar too).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "document/notes/note_step_array.h"
#include "render/effects/time_warp_appliers.h"

namespace {

// A body of `frames` 10 ms frames with its own duration array.
BodyPtr TimedBody(int32_t frames, bool percussion = false) {
    BodyPtr body = FlatBody(frames, 1000, 220.0f, percussion);
    EXPECT_EQ(NoteDataResetStepArray(body.get()), 1) << "the duration array could not be made";
    return body;
}

TEST(StretchRatio, DoublesAtOneAndHalvesAtMinusOne) {
    struct Row {
        double value, ratio;
    };
    const Row rows[] = {{0.0, 1.0}, {1.0, 2.0}, {-1.0, 0.5}, {3.0, 4.0}, {-3.0, 0.25}};
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(DLValueToStretchRatio(row.value), row.ratio) << "the stretch of " << row.value << " is wrong";
    }
}

using WarpTimeApplier = ApplierFixture;

TEST_F(WarpTimeApplier, StretchesTheDurationsWithinTheEntrysTimes) {
    struct Row {
        const char* name;
        float value, start, end;
        bool percussion;
        float inside;   // duration of frames 3 to 6 afterwards
        float outside;  // of the others
    };
    const Row rows[] = {
        {"+1 doubles every frame", 1.0f, -1.0f, -1.0f, false, 0.02f, 0.02f},
        {"-1 halves every frame", -1.0f, -1.0f, -1.0f, false, 0.005f, 0.005f},
        {"+1 within the entry's times", 1.0f, 1.025f, 1.065f, false, 0.02f, 0.01f},
        {"percussion notes take it too", -1.0f, -1.0f, -1.0f, true, 0.005f, 0.005f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = TimedBody(10, row.percussion);
        EXPECT_TRUE(DLApplyWarpTime(body.get(), &Entry(18, {row.value}, row.start, row.end), 1.0f))
            << "the warp reported no change";
        for (int32_t t = 0; t < 10; ++t) {
            const float expected = (t >= 3 && t <= 6) ? row.inside : row.outside;
            EXPECT_FLOAT_EQ(body->stepArray[t], expected) << "frame " << t << " lasts the wrong time";
        }
    }
}

TEST_F(WarpTimeApplier, ABodyWithoutDurationsOrANeutralEntryIsLeftAlone) {
    BodyPtr plain = FlatBody(10);
    EXPECT_FALSE(DLApplyWarpTime(plain.get(), &Entry(18, {1.0f}), 0.0f)) << "a body without durations was warped";
    EXPECT_EQ(plain->stepArray, nullptr) << "the warp made a duration array of its own";

    BodyPtr timed = TimedBody(10);
    EXPECT_FALSE(DLApplyWarpTime(timed.get(), &Entry(18, {0.0f}), 0.0f)) << "a neutral warp reported a change";
    EXPECT_FLOAT_EQ(timed->stepArray[0], 0.01f) << "a neutral warp changed a duration";
}

// Bars of one second: the track starts at 0 and has bar lines at 1, 2, 3 and 4 s.
class FitToBarsApplier : public ApplierFixture {
protected:
    void SetUp() override {
        ApplierFixture::SetUp();
        SetBars(0.0f, {1.0f, 2.0f, 3.0f, 4.0f});
    }
};

TEST_F(FitToBarsApplier, FillsWholeBarsFromTheLineAtOrBeforeTheStart) {
    struct Row {
        const char* name;
        float bars, start, end;
        double ratio;  // 1 = left alone
    };
    const Row rows[] = {
        {"exactly two bars from a bar line", 2.0f, 1.0f, 3.0f, 1.0},
        {"a 1.5 s span over two bars", 2.0f, 1.0f, 2.5f, 2.0 / 1.5},
        {"mid-bar start counts from the line before", 2.0f, 1.5f, 2.5f, 2.0},
        {"before the first line counts from the track start", 1.0f, 0.0f, 0.5f, 2.0},
        {"bars past the last line last as long as the last bar", 3.0f, 3.0f, 4.0f, 3.0},
        {"within 1 % is left alone", 2.0f, 1.0f, 2.99f, 1.0},
        {"fewer than one bar does nothing", 0.4f, 1.0f, 2.5f, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = TimedBody(10);
        const bool changed = DLApplyFitToBars(body.get(), &Entry(32, {row.bars}, row.start, row.end), row.start);
        EXPECT_EQ(changed, row.ratio != 1.0) << "the fit reported the wrong outcome";
        for (int32_t t = 0; t < 10; ++t) {
            EXPECT_NEAR(body->stepArray[t], 0.01 * row.ratio, 1e-6) << "frame " << t << " lasts the wrong time";
        }
    }
}

TEST_F(FitToBarsApplier, NothingWithoutBarLinesOrDurations) {
    BodyPtr plain = FlatBody(10);
    EXPECT_FALSE(DLApplyFitToBars(plain.get(), &Entry(32, {2.0f}, 1.0f, 2.5f), 1.0f))
        << "a body without durations was fitted";

    DLTrackFreeContents(&DLTracks[0]);
    DLTracks[0].barCount = 0;
    SetTrackEnd(100.0f);
    BodyPtr timed = TimedBody(10);
    EXPECT_FALSE(DLApplyFitToBars(timed.get(), &Entry(32, {2.0f}, 1.0f, 2.5f), 1.0f))
        << "a track without bar lines fitted a note";
    EXPECT_FLOAT_EQ(timed->stepArray[0], 0.01f) << "a track without bar lines changed a duration";
}

}  // namespace
