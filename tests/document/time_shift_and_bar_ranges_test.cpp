// Opening and closing time on a track, the conversions between bars and times, and inserting gaps of
// time with and without the bar pattern: bar lines, notes and note sets move together, the script bars
// are told when a bar is added, and the invariants of the range edits hold after each case.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/timing/bar_ranges.h"
#include "document/timing/inserted_time.h"
#include "document/timing/time_shifting.h"
#include "range_edit_fixture.h"

namespace {

using TimeShift = RangeEditFixture;

void ExpectShiftedBars(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    // The size is asserted first because the loop indexes both lists by the wanted size. The 1e-4
    // tolerance absorbs float error in the added times.
    ASSERT_EQ(got.size(), want.size()) << what << ": wrong number of bar lines";
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << ": bar line " << i;
}

TEST_F(TimeShift, OpeningBeforeTheStartTimeAddsABarInFront) {
    // Taken before the shift and compared afterwards, so the sets are judged by the note bodies
    // they name and not by raw indexes.
    const auto bodies = SetBodies();
    {
        EditLockGuard lock;
        DLShiftTime(track, -0.5f, 1.0f);
    }
    EXPECT_EQ(DLTracks[track].startTime, 0.0f) << "opening time moved the start time";
    ExpectShiftedBars(Bars(), {1.0f, 3.0f, 5.0f, 7.0f, 9.0f, 11.0f}, "a bar of the opened length should begin the track");
    ASSERT_EQ(RecordedBarNotices().size(), 1u) << "the script bars were not told of the added bar";
    EXPECT_EQ(RecordedBarNotices()[0].position, 0u);
    EXPECT_EQ(RecordedBarNotices()[0].count, 1);
    EXPECT_FLOAT_EQ(NoteAt(track, 0).start, 1.5f) << "a note after the position stayed behind";
    EXPECT_FLOAT_EQ(NoteAt(track, 0).placementStart, 1.5f) << "a moved note kept its old placement";
    EXPECT_FLOAT_EQ(setB->start, 1.5f) << "a set after the position stayed behind";
    EXPECT_EQ(SetBodies(), bodies) << "a set names other notes after a shift";
    ExpectInvariants();
    {
        EditLockGuard lock;
        DLShiftTime(track, -0.5f, 0.0f);
    }
    // Still the six lines left by the first shift, five original and one added.
    EXPECT_EQ(DLTracks[track].barCount, 6u) << "opening no time added a bar without length";
}

TEST_F(TimeShift, AFullBarTableMovesItsLinesButAddsNone) {
    std::vector<float> lines;
    // Fills the table to its limit with lines at 2, 4, 6 and so on, leaving no slot for a front
    // bar.
    for (uint32_t i = 0; i < kMaxBarLines; ++i) lines.push_back(2.0f * static_cast<float>(i + 1));
    SetBars(lines);
    EditLockGuard lock;
    DLShiftTime(track, 0.0f, 1.0f);
    EXPECT_EQ(DLTracks[track].barCount, kMaxBarLines) << "a bar was added past the table's limit";
    EXPECT_FLOAT_EQ(Bars()[0], 3.0f) << "the first line did not move with the opened time";
    EXPECT_TRUE(RecordedBarNotices().empty()) << "the script bars were told of a bar that was not added";
    EXPECT_FLOAT_EQ(NoteAt(track, 0).start, 1.5f) << "the notes did not move when no bar could be added";
    ExpectInvariants();
}

TEST_F(TimeShift, ANoteLessThanHalfAFrameEarlyMovesWithTheLaterMaterial) {
    // Note 3 starts at 5.0 s; its frame is 0.01 s, so the slack is 0.006 s.
    struct Row { const char* name; float position; bool moves; };
    const Row rows[] = {{"0.0055 s before", 5.0055f, true}, {"0.0065 s before", 5.0065f, false}};
    EditLockGuard lock;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row puts the note back to 5.0 to 7.0, since the row before it may have moved it.
        NoteAt(track, 3).start = NoteAt(track, 3).placementStart = 5.0f;
        NoteAt(track, 3).end = NoteAt(track, 3).placementEnd = 7.0f;
        DLShiftTime(track, row.position, 1.0f);
        // Exact comparison works here because 5.0 + 1.0 has no rounding error in a float.
        EXPECT_EQ(NoteAt(track, 3).start == 6.0f, row.moves) << "the note's start " << NoteAt(track, 3).start;
    }
    ExpectInvariants();
}

TEST_F(TimeShift, ClosingNeverMovesASetEdgeBeforeTheClosedPosition) {
    // Closing 2 s at 8 s: the freed span is [6, 8).
    EditLockGuard lock;
    // The position is the end of the closed span, not its start. The line at 8 moves back to 6 and
    // meets the line already there, which leaves a bar of no length, and the line at 10 moves to
    // 8.
    DLShiftTime(track, 8.0f, -2.0f);
    EXPECT_FLOAT_EQ(setA->start, 5.0f) << "a set starting before the closed span moved";
    EXPECT_FLOAT_EQ(setA->end, 6.0f) << "a set end inside the closed span should stop where it closes";
    EXPECT_FLOAT_EQ(setB->end, 7.0f) << "a set end after the span should move back by the closed time";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 4.5f) << "the selection before the span moved";
    ExpectShiftedBars(Bars(), {2.0f, 4.0f, 6.0f, 6.0f, 8.0f}, "lines after the position move back");
    EXPECT_FLOAT_EQ(NoteAt(track, 4).start, 6.2f) << "a note after the position stayed";
    ExpectInvariants();
}

TEST_F(TimeShift, BarQueriesOnARegularGrid) {
    // With the start time at 0 this makes three bars of 2 s: bar 0 from 0 to 2, bar 1 from 2 to 4
    // and bar 2 from 4 to 6. Line i ends bar i; the start time is not among the lines.
    SetBars({2.0f, 4.0f, 6.0f});
    EXPECT_FLOAT_EQ(DLBarLineAt(track, 2.5f), 5.0f) << "half-way through bar 2";
    EXPECT_FLOAT_EQ(DLBarLineAt(track, 3.0f), 6.0f) << "past the last bar: the end of the last bar";
    // Positions before the first bar continue at its length: 0 - 0.5 * 2 = -1.
    EXPECT_FLOAT_EQ(DLBarLineAt(track, -0.5f), -1.0f) << "a negative bar position";

    int32_t first = 0;
    int32_t last = 0;
    DLBarLinesInsideRange(track, &first, &last, 2.5f, 3.5f);
    EXPECT_EQ(first, 3) << "a range without lines: first should be the bar count";
    EXPECT_EQ(last, kNoInnerLine) << "a range without lines: last should say none";
    DLBarLinesInsideRange(track, &first, &last, 0.0f, 5.0f);
    EXPECT_EQ(first, kStartTimeLine) << "the start time lies inside the range";
    EXPECT_EQ(last, 1) << "the line at 4 s is the last inside";

    // The search is strict: the line at exactly 4 s, index 1, is passed over for the one at 6 s,
    // index 2.
    EXPECT_EQ(DLBarIndexAfterTime(track, 4.0f), 2u) << "the line after 4 s";
    EXPECT_EQ(DLBarIndexAfterTime(track, 6.5f), 3u) << "after the last line: the bar count";
    // This is -1 as an unsigned value, so callers must test for it before using the result as an
    // index.
    EXPECT_EQ(DLBarIndexAfterTime(track, -1.0f), 0xFFFFFFFFu) << "before the start time";

    uint32_t firstBar = 0;
    uint32_t lastBar = 0;
    EXPECT_TRUE(BarRangeFromSelection(track, &firstBar, &lastBar, 2.5f, 4.5f));
    EXPECT_EQ(firstBar, 1u) << "2.5 s lies in bar 1";
    EXPECT_EQ(lastBar, 2u) << "4.5 s lies in bar 2";
    EXPECT_FALSE(BarRangeFromSelection(99, &firstBar, &lastBar, 0.0f, 1.0f)) << "a missing track";
    ExpectInvariants();
}

TEST_F(TimeShift, BarTimesMakeTheMissingBars) {
    SetBars({2.0f, 4.0f});
    float start = 0.0f;
    float end = 0.0f;
    // Only bars 0 and 1 exist, so lines at 6 and 8 are appended, each 2 s on, bringing the count
    // to four.
    ASSERT_EQ(DLBarTimes(track, 3, &start, &end, 0.0f), 1u);
    EXPECT_FLOAT_EQ(start, 6.0f) << "bar 3 should begin where bar 2 ends";
    EXPECT_FLOAT_EQ(end, 8.0f) << "a made bar keeps the last bar's length";
    ASSERT_EQ(DLBarRangeTimes(track, 5, 7, &start, &end, true, 0.0f), 1u);
    EXPECT_EQ(DLTracks[track].barCount, 5u) << "create-start-only should make bars only up to the first";
    EXPECT_FLOAT_EQ(start, 10.0f);
    EXPECT_FLOAT_EQ(end, 10.0f) << "without the last bar the range ends where it starts";
    EXPECT_EQ(DLBarTimes(99, 0, &start, &end, 0.0f), 0u) << "a missing track";
    ExpectInvariants();
}

TEST_F(TimeShift, SortingBarLinesTakesTheStartTimeAlong) {
    SetBars({4.0f, 2.0f, 6.0f});
    DLTracks[track].startTime = 3.0f;
    // Sorting from kStartTimeLine lets the start time take part: 3, 4, 2, 6 become 2, 3, 4, 6, and
    // the first of them is stored as the start time.
    DLSortBarLines(track, kStartTimeLine, -1);
    EXPECT_FLOAT_EQ(DLTracks[track].startTime, 2.0f) << "the earliest line should become the start time";
    ExpectShiftedBars(Bars(), {3.0f, 4.0f, 6.0f}, "sorted lines");
}

TEST_F(TimeShift, AGapWithBarsOverBarsTwoAndThreeRepeatsTheirPattern) {
    uint32_t inserted = 0;
    {
        EditLockGuard lock;
        // Bar numbers count from 0, so bars 2 and 3 span 4 s to 8 s. The gap opens at 4 s and
        // lasts 4 s, which moves the note at 5.0 to 9.0.
        inserted = BarRangeInsert(track, 2, 3);
    }
    ASSERT_EQ(inserted, 1u) << "the bars were not inserted";
    ExpectShiftedBars(Bars(), {2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f}, "two bars of 2 s should open at 4 s");
    ASSERT_FALSE(RecordedBarNotices().empty()) << "the script bars were not told of the inserted bars";
    EXPECT_EQ(RecordedBarNotices().back().position, 2u) << "the first inserted bar line is index 1";
    EXPECT_EQ(RecordedBarNotices().back().count, 2);
    // Found by body because the cut adds a note to the list, so an index from before the insert
    // may name another note.
    ASSERT_NE(NoteWithBody(3), nullptr);
    EXPECT_FLOAT_EQ(NoteWithBody(3)->start, 9.0f) << "a note inside the bars should move by the gap";
    EXPECT_FLOAT_EQ(NoteWithBody(1)->start, 2.5f) << "a note before the bars moved";
    const DLNoteList& list = DLTracks[track].noteLists[0];
    ASSERT_EQ(list.count, 6u) << "the note crossing the gap's start should be cut there";
    bool crossingPartMoved = false;
    for (uint32_t i = 0; i < list.count; ++i) {
        // The margin is just over one 0.01 s frame, so the cut need not fall exactly on the bar
        // line.
        if (std::abs(list.notes[i].start - 8.0f) < 0.011f) crossingPartMoved = true;
    }
    EXPECT_TRUE(crossingPartMoved) << "the part after 4 s of the crossing note should move to 8 s";
    ExpectInvariants();
}

TEST_F(TimeShift, InsertingTimeWithoutBarsMarksTheGap) {
    NoteSet* range = SetOf(track, {});
    range->start = 5.0f;
    range->end = 6.0f;
    uint32_t gapId = 0;
    {
        EditLockGuard lock;
        // The set supplies only its time span here, having no notes. The result is the id of a new
        // set marking the gap, or 0 when nothing was inserted.
        gapId = DLInsertTimeAt(range->id, false);
    }
    const NoteSet* gap = NoteSetFind(gapId);
    ASSERT_NE(gap, nullptr) << "no gap set was made";
    EXPECT_FLOAT_EQ(gap->start, 5.0f) << "the gap should begin at the range start";
    EXPECT_FLOAT_EQ(gap->end, 6.0f) << "the gap should last the range's length";
    // No line is added without the bar pattern, so the bar around the gap stretches from 4 to 6 s
    // into 4 to 7 s.
    ExpectShiftedBars(Bars(), {2.0f, 4.0f, 7.0f, 9.0f, 11.0f}, "lines after the gap move by its length");
    // The note starts exactly at the gap's start, 5.0, and counts as later material.
    EXPECT_FLOAT_EQ(NoteAt(track, 3).start, 6.0f) << "a note at the gap moves after it";
    EditLockGuard lock;
    EXPECT_EQ(DLInsertTimeAt(0xFFFFFF00u, false), 0u) << "a missing set should give 0";
    ExpectInvariants();
}

}  // namespace
