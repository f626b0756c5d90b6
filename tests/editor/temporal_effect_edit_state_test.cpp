// The shared state of temporal effect editing: the list of picked boxes (growth in steps of 512, removal,
// lookup by owner, overlap of hit boxes), ending the edit, and the pitch encoding of a box's bounds,
// which must give back the same bound after a trip through the view's pitch for any view range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/view_ranges.h"
#include "editor/effects/temporal_effect_edit.h"
#include "storage/fep_list_lookup.h"

namespace {

// Exercises the list of picked boxes, the overlap query and the pitch encoding directly, with no
// song or pointer behind them. The list, the anchor and the two pitch ranges are globals, so the
// fixture saves the ranges and ends the edit before a test, then ends it again and puts the ranges
// back afterwards. The list tests build boxes with NoteBox, pass them to the list functions and
// read the global list back. The pitch test writes the ranges itself and converts values both ways
// under them.
class TemporalEffectEditState : public ::testing::Test {
protected:
    void SetUp() override {
        savedFull[0] = FullPitchRange[0];
        savedFull[1] = FullPitchRange[1];
        savedView[0] = ViewPitchRange[0];
        savedView[1] = ViewPitchRange[1];
        EndTemporalEffectEdit(true);
    }
    void TearDown() override {
        EndTemporalEffectEdit(true);
        FullPitchRange[0] = savedFull[0];
        FullPitchRange[1] = savedFull[1];
        ViewPitchRange[0] = savedView[0];
        ViewPitchRange[1] = savedView[1];
    }

    // A note's box (so no track-level lookup runs) with the given owner and hit box.
    static TemporalEffectPoint NoteBox(int32_t note, uint32_t effect, float t0 = 0.0f, float t1 = 1.0f,
                                       float p0 = 60.0f, float p1 = 62.0f) {
        // Fields not set below keep the values that NoTemporalEffectPoint gives an empty point.
        TemporalEffectPoint point = NoTemporalEffectPoint();
        point.noteIndex = note;
        point.fepId = CurrentFepId();
        point.effectIndex = effect;
        point.hitStart = t0;
        point.hitEnd = t1;
        point.hitLow = p0;
        point.hitHigh = p1;
        return point;
    }

    float savedFull[2] = {};
    float savedView[2] = {};
};

TEST_F(TemporalEffectEditState, ListGrowsRemovesAndEnds) {
    // 513 is one more than a growth step: the first 512 boxes fit one step, and the last one
    // forces the capacity to 1024. Note n also lands at position n, which the checks after the
    // removal rely on.
    for (int32_t n = 0; n < 513; ++n) {
        ASSERT_NE(TemporalEffectListAppend(NoteBox(n, 0), false, false), nullptr) << "box " << n << " was refused";
    }
    EXPECT_EQ(TemporalEffectPointList.count, 513u) << "not every picked box was kept";
    EXPECT_EQ(TemporalEffectPointList.capacity, 1024u) << "the list did not grow in steps of 512";

    TemporalEffectListRemoveAt(1);
    // This index is past the end and has to be ignored, so the count falls from 513 to 512 through
    // the first removal alone.
    TemporalEffectListRemoveAt(9999);
    EXPECT_EQ(TemporalEffectPointList.count, 512u) << "removing one box did not drop exactly one";
    EXPECT_EQ(TemporalEffectPointList.points[1].noteIndex, 2) << "the boxes after a removed one did not move down";
    EXPECT_FALSE(TemporalEffectIsListed(1, 0, 0)) << "a removed box still counts as picked";
    EXPECT_TRUE(TemporalEffectIsListed(512, 0, 0)) << "the last picked box is not found";
    // Note 2 is still listed with effect index 0, so a match needs the entry as well as the note.
    EXPECT_FALSE(TemporalEffectIsListed(2, 0, 1)) << "a box of another entry of the note counts as picked";

    // The second argument empties the list before the append, so 512 boxes become one.
    const TemporalEffectPoint* only = TemporalEffectListAppend(NoteBox(7, 3), true, false);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(TemporalEffectPointList.count, 1u) << "a reset append did not leave the box alone in the list";

    TemporalEffectAnchor = NoteBox(7, 3);
    // The result tells whether boxes were picked: one is listed here, none at the second call. The
    // argument decides whether the anchor is forgotten too.
    EXPECT_TRUE(EndTemporalEffectEdit(false)) << "ending an edit with picked boxes said editing was off";
    EXPECT_EQ(TemporalEffectAnchor.noteIndex, 7) << "the anchor was dropped without being asked";
    EXPECT_FALSE(EndTemporalEffectEdit(true)) << "ending again said editing was on";
    EXPECT_EQ(TemporalEffectAnchor.fepId, kNoEffectFep) << "the anchor survived being forgotten";
}

TEST_F(TemporalEffectEditState, OverlapWithListedHitBoxes) {
    ASSERT_NE(TemporalEffectListAppend(NoteBox(0, 0, 1.0f, 2.0f, 60.0f, 64.0f), false, false), nullptr);
    struct Case {
        float t0, t1, p0, p1;
        bool overlaps;
    };
    // The listed box covers 1 to 2 seconds and pitch 60 to 64. Ranges have to overlap on both
    // axes, and merely touching an edge does not count.
    const std::vector<Case> cases = {
        {1.5f, 3.0f, 62.0f, 70.0f, true},   // overlaps a corner
        {0.0f, 1.0f, 60.0f, 64.0f, false},  // ends where the box starts
        {2.0f, 3.0f, 60.0f, 64.0f, false},  // starts where it ends
        {1.2f, 1.8f, 64.0f, 66.0f, false},  // above it
        {1.2f, 1.8f, 50.0f, 60.0f, false},  // below it
        {0.0f, 5.0f, 0.0f, 127.0f, true},   // encloses it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxOverlapsListed(c.t0, c.t1, c.p0, c.p1), c.overlaps)
            << "box [" << c.t0 << ", " << c.t1 << "] x [" << c.p0 << ", " << c.p1 << "]";
    }
}

TEST_F(TemporalEffectEditState, PitchBoundsSurviveARoundTrip) {
    struct Range {
        float full[2];
        float view[2];
    };
    // The view equals the full range, then lies inside it, then reaches beyond it.
    const std::vector<Range> ranges = {
        {{24.0f, 97.0f}, {24.0f, 97.0f}},
        {{24.0f, 97.0f}, {40.0f, 70.5f}},
        {{12.0f, 120.0f}, {0.0f, 127.0f}},
    };
    const std::vector<uint16_t> bounds = {12288, 20000, 30720, 40001, 49664};
    for (const Range& r : ranges) {
        FullPitchRange[0] = r.full[0];
        FullPitchRange[1] = r.full[1];
        ViewPitchRange[0] = r.view[0];
        ViewPitchRange[1] = r.view[1];
        for (uint16_t u : bounds) {
            // The comparison is exact, so a result a fraction below 20000 that was cut to 19999
            // would fail.
            EXPECT_EQ(EffectPitchToU16(EffectPitchFromU16(u)), u)
                << "a box bound moved by itself with the view at [" << r.view[0] << ", " << r.view[1] << "]";
        }
        // A bound is stored in 1/512 pitch units: 24 becomes 12288, which in the second row has to
        // decode to the view's low end, 40.
        EXPECT_FLOAT_EQ(EffectPitchFromU16(static_cast<uint16_t>(r.full[0] * 512.0f)), r.view[0])
            << "the axis' low end is not drawn at the view's low end";
    }
}

}  // namespace
