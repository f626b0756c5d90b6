// The key and scale menu on a small Fep with bar lines and an undo history, a scale marker selected at
// bar 2: choosing a key and then a scale, the randomize switch, "Clear", a full scale track, a damaged
// segment and the rows' marks after each choice.
#include <gtest/gtest.h>

#include "document/tracks/track_table.h"
#include "editor/view/rulers.h"
#include "editor/view/scale_markers.h"
#include "gui/key_scale_menu.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "storage/undo_fixture.h"

namespace {

// The bar the selected marker stands on. Segments placed at other bars, such as 0, 1 and 5, are
// the ones a choice must leave alone.
constexpr int32_t kBar = 2;
// Second argument of KeyScaleMenuCommand. The same row number means a key in column 0 and a scale
// in column 1, so row 7 in one column has nothing to do with row 7 in the other.
constexpr int32_t kKeyColumn = 0;
constexpr int32_t kScaleColumn = 1;

}  // namespace

// Tests never pass a bar to the menu. It has to find it from the globals set here:
// SelectedScaleMarker 0 picks the first ruler label, and that label carries kBar. The segments are
// then read straight from the track's table.
class KeyScaleMenu : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        track = MakeSong(0);
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        // Evenly spaced bar lines, from 2.0 for i = 0 to 16.0 for i = 7. barCount below must match
        // the number of entries filled.
        for (uint32_t i = 0; i < 8; ++i) tables->barLineTimes[i] = 2.0f * static_cast<float>(i + 1);
        record.barCount = 8;
        record.startTime = 0.0f;
        tables->layers[record.layerCount++].id = 1;
        // Starts with the auto-scale flag down, so that finding it raised after Randomize proves
        // the command raised it.
        record.flags &= static_cast<uint8_t>(~kTrackFlagAutoScale);
        ScaleRowLabels.count = 1;
        ScaleRowLabels.entries[0] = RulerLabel{static_cast<int32_t>(kBar), Rect32{0, 100, 10, 110}};
        SelectedScaleMarker = 0;
        // A pointer to the menu's own rows, fetched once. The tests read flags through it after
        // each update without asking for it again.
        rows = PopupMenuItems(PopupKeyScale, 0);
    }
    // The labels and the selection are globals that outlive the test, so they are emptied before
    // the base fixture cleans up; -1 means no marker is selected.
    void TearDown() override {
        ScaleRowLabels.count = 0;
        SelectedScaleMarker = -1;
        UndoFixture::TearDown();
    }

    DLTrack& Track() { return DLTracks[track]; }
    ScaleSegment& Segment(uint32_t i) { return Track().tables->scaleSegments[i]; }
    // Writes to the table directly, without the menu command and without a capacity check, so
    // callers must stay within kMaxScaleSegments. Scale comes before key: AddSegment(kBar, 2, 3)
    // stores scale 2 and key 3.
    void AddSegment(int16_t bar, uint32_t scale, uint32_t key, uint8_t flags = 0) {
        ScaleSegment& segment = Segment(Track().scaleSegmentCount++);
        segment = ScaleSegment{};
        segment.startBarLine = bar;
        segment.scale = scale;
        segment.key = key;
        segment.flags = flags;
    }
    // Rows 0..17 that carry the flag.
    std::vector<int32_t> RowsWith(uint16_t flag) const {
        std::vector<int32_t> found;
        // Covers only the key and scale choices; Clear, Randomize and auto pitch are checked
        // through their own row constants.
        for (int32_t i = 0; i < kScaleRowCount; ++i) {
            if ((rows[i].flags & flag) != 0) found.push_back(i);
        }
        return found;
    }

    int32_t track = -1;
    PopupMenuItem* rows = nullptr;
};

TEST_F(KeyScaleMenu, AKeyThenAScaleLeaveOneSegmentAndTheMenuOpen) {
    UpdateKeyScaleMenu();
    EXPECT_NE(rows[kKeyScaleRowClear].flags & PMF_DISABLED, 0) << "Clear is disabled on a bar without a segment";
    EXPECT_NE(rows[kKeyScaleRowAutoPitch].flags & PMF_DISABLED, 0);

    EXPECT_FALSE(KeyScaleMenuCommand(7, kKeyColumn)) << "a key choice keeps the menu open";
    ASSERT_EQ(Track().scaleSegmentCount, 1u);
    EXPECT_EQ(Segment(0).key, 7u);
    EXPECT_EQ(Segment(0).scale, 1u) << "a new segment starts as Major";
    EXPECT_FALSE(KeyScaleMenuCommand(4, kScaleColumn));
    ASSERT_EQ(Track().scaleSegmentCount, 1u) << "the scale choice replaces the segment";
    EXPECT_EQ(Segment(0).startBarLine, kBar);
    EXPECT_EQ(Segment(0).key, 7u);
    EXPECT_EQ(Segment(0).scale, 4u);
    // No UpdateKeyScaleMenu call comes between the choices and this check, so the command itself
    // has to refresh the marks while the menu stays open.
    EXPECT_EQ(RowsWith(PMF_MARK_LEFT), std::vector<int32_t>{7}) << "the key is marked in the first column";
    EXPECT_EQ(RowsWith(PMF_MARK_RIGHT), std::vector<int32_t>{4}) << "the scale is marked in the second column";
    EXPECT_EQ(rows[kKeyScaleRowClear].flags & PMF_DISABLED, 0);
    EXPECT_FALSE(KeyScaleMenuCommand(14, kKeyColumn)) << "row 14 has no key";
    EXPECT_EQ(Segment(0).key, 7u);
}

TEST_F(KeyScaleMenu, RandomizeDisablesTheChoicesAndChoosingItAgainClearsIt) {
    AddSegment(kBar, 2, 3);
    EXPECT_TRUE(KeyScaleMenuCommand(kKeyScaleRowRandomize, 0));
    ASSERT_EQ(Track().scaleSegmentCount, 1u);
    EXPECT_NE(Segment(0).flags & kScaleSegmentRandom, 0);
    EXPECT_NE(Track().flags & kTrackFlagAutoScale, 0) << "randomize switches auto pitch to scale on";
    UpdateKeyScaleMenu();
    EXPECT_EQ(RowsWith(PMF_DISABLED).size(), static_cast<size_t>(kScaleRowCount));
    EXPECT_NE(rows[kKeyScaleRowRandomize].flags & PMF_CHECKED, 0);
    EXPECT_NE(rows[kKeyScaleRowRandomize].flags & PMF_BOLD, 0);
    EXPECT_NE(rows[kKeyScaleRowAutoPitch].flags & PMF_CHECKED, 0);

    EXPECT_TRUE(KeyScaleMenuCommand(kKeyScaleRowRandomize, 0));
    EXPECT_EQ(Segment(0).flags & kScaleSegmentRandom, 0) << "the second Randomize clears the flag";
    UpdateKeyScaleMenu();
    EXPECT_TRUE(RowsWith(PMF_DISABLED).empty());
}

// The segment at bar 1 shows that Clear goes by the marker's bar and does not empty the whole
// track.
TEST_F(KeyScaleMenu, ClearRemovesTheSegmentsAndDeselectsTheMarker) {
    AddSegment(1, 1, 0);
    AddSegment(kBar, 2, 3);
    EXPECT_TRUE(KeyScaleMenuCommand(kKeyScaleRowClear, 0));
    ASSERT_EQ(Track().scaleSegmentCount, 1u);
    EXPECT_EQ(Segment(0).startBarLine, 1) << "segments at other bars stay";
    EXPECT_EQ(SelectedScaleMarker, -1);
    EXPECT_TRUE(KeyScaleMenuCommand(3, kKeyColumn)) << "with no marker selected the menu closes";
    EXPECT_EQ(Track().scaleSegmentCount, 1u);
}

TEST_F(KeyScaleMenu, AFullScaleTrackTakesNoNewSegment) {
    // Fills the table with start bars 0, 0, 5, 5 and so on, leaving none at bar 2, so a choice
    // there would need a new entry.
    for (uint32_t i = 0; i < kMaxScaleSegments; ++i) AddSegment(static_cast<int16_t>(i < 2 ? 0 : 5), 1, 0);
    EXPECT_FALSE(KeyScaleMenuCommand(9, kKeyColumn));
    EXPECT_EQ(Track().scaleSegmentCount, kMaxScaleSegments) << "nothing is added to a full track";
    EXPECT_TRUE(RowsWith(PMF_MARK_LEFT).empty());

    // The start bars now read 0, 2, 5, 5 and so on, still in rising order, so the replacement is
    // expected back at index 1.
    Segment(1).startBarLine = kBar;  // a segment at the marker's bar is replaced
    EXPECT_FALSE(KeyScaleMenuCommand(9, kKeyColumn));
    EXPECT_EQ(Track().scaleSegmentCount, kMaxScaleSegments);
    EXPECT_EQ(Segment(1).startBarLine, kBar);
    EXPECT_EQ(Segment(1).key, 9u);
}

TEST_F(KeyScaleMenu, ADamagedSegmentMarksNoRow) {
    // Scale 40 and key 200 both lie beyond the last choice row, 17, so using either as a row index
    // without a range check would reach outside those rows.
    AddSegment(kBar, 40, 200);
    UpdateKeyScaleMenu();
    EXPECT_TRUE(RowsWith(PMF_MARK_LEFT).empty());
    EXPECT_TRUE(RowsWith(PMF_MARK_RIGHT).empty());
    EXPECT_EQ(rows[kKeyScaleRowClear].flags & PMF_DISABLED, 0) << "the damaged segment can still be cleared";
}
