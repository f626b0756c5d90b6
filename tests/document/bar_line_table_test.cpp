// Bar lines of a track: setting single lines (the count follows the index, indexes past the table are
// refused), bar starts and line times, the bar that holds a time, the coverage test over the latest
// notes with the bar cache, and the bar-appending loop that must stop at the table's end.
#include <gtest/gtest.h>

#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/note_value.h"
#include "notation/score/bar_score_helpers.h"
#include "track_fixture.h"

namespace {

// Exercises the bar line table together with what reads it: time lookups, note coverage, notation
// entries and the score layout's search for a complete bar. TrackWithBars makes a current track
// from lines and notes, and the tests then change single notes or cache fields and ask again. The
// bar cache is one record shared by all callers, so it is discarded after each test; a covered
// mark left behind would otherwise reach the next test, and some expect a new cache to start at 0.
class BarLines : public TrackTableFixture {
protected:
    void TearDown() override {
        BarCacheDiscard();
        TrackTableFixture::TearDown();
    }

    // A current track with the given bar lines (seconds) and notes.
    int32_t TrackWithBars(const std::vector<float>& lines, const std::vector<FixtureNote>& notes = {},
                          float startTime = 0.0f) {
        FixtureTrack table;
        table.notes = notes;
        const int32_t t = AddTrack(table, true);
        EXPECT_GE(t, 0) << "the fixture track could not be made";
        DLTracks[t].startTime = startTime;
        // The order matters: storing line i cuts or extends the count to i + 1, so only an
        // ascending run ends with all the lines counted.
        for (uint32_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(DLSetBarLine(i, t, lines[i]), 1u) << "bar line " << i << " was refused";
        }
        return t;
    }

    static std::vector<float> Lines(int32_t t) {
        std::vector<float> lines;
        for (uint32_t i = 0; i < DLTracks[t].barCount; ++i) lines.push_back(DLBarLineTime(i, t));
        return lines;
    }
};

}  // namespace

TEST_F(BarLines, SettingALineMakesItTheLastBar) {
    std::vector<float> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(2.0f * i);
    const int32_t t = TrackWithBars(ten);
    ASSERT_EQ(DLTracks[t].barCount, 10u);

    EXPECT_EQ(DLSetBarLine(5, -1, 11.5f), 1u) << "setting a line of the current track was refused";
    EXPECT_EQ(DLTracks[t].barCount, 6u) << "bars after the set line should be dropped";
    EXPECT_EQ(Lines(t), (std::vector<float>{2, 4, 6, 8, 10, 11.5f})) << "the lines before it changed";

    // This skips index 6, whose value is not checked; only the count of 7 + 1 = 8 is.
    EXPECT_EQ(DLSetBarLine(7, t, 20.0f), 1u) << "a line past the count should be stored";
    EXPECT_EQ(DLTracks[t].barCount, 8u) << "the count should follow the index";
}

TEST_F(BarLines, IndexPastTheTableIsRefused) {
    const int32_t t = TrackWithBars({2.0f, 4.0f});
    EXPECT_EQ(DLSetBarLine(3072, t, 99.0f), 0u) << "bar line 3072 lies past the table";
    // For this index, index + 1 wraps to 0 in 32 bits, so a bounds check written on the resulting
    // count would let it through.
    EXPECT_EQ(DLSetBarLine(0xFFFFFFFFu, t, 99.0f), 0u) << "a huge index lies past the table";
    EXPECT_EQ(DLTracks[t].barCount, 2u) << "a refused line changed the count";
    EXPECT_EQ(Lines(t), (std::vector<float>{2.0f, 4.0f})) << "a refused line changed the lines";

    EXPECT_EQ(DLSetBarLine(3071, t, 99.0f), 1u) << "the last slot of the table should be accepted";
    EXPECT_EQ(DLTracks[t].barCount, 3072u);
    EXPECT_EQ(DLBarLineTime(3071, t), 99.0f);
    EXPECT_EQ(DLBarLineTime(3072, t), 0.0f) << "reading past the table should give 0";
}

TEST_F(BarLines, NoTrackGivesZero) {
    // No track has been added in this test, so -1 has no current track to stand for.
    EXPECT_EQ(DLSetBarLine(0, -1, 1.0f), 0u) << "no current track: nothing to store into";
    EXPECT_EQ(DLBarStart(0, -1), 0.0f);
    EXPECT_EQ(DLBarLineTime(0, -1), 0.0f);
    EXPECT_EQ(DLBarIndexAtTime(3.0f), 0u);
    EXPECT_EQ(DLNoteBarIndex(0), 0u);
    EXPECT_EQ(DLBarLinesValid(BarCacheInstance(), -1), 0u);
    EXPECT_EQ(DLSetBarLine(0, 5, 1.0f), 0u) << "a track past the table's count was accepted";
}

TEST_F(BarLines, BarStartsAndLineTimes) {
    const int32_t t = TrackWithBars({}, {}, 1.5f);
    EXPECT_EQ(DLBarStart(0, t), 1.5f) << "bar 0 starts at the track's start even without bars";
    EXPECT_EQ(DLBarLineTime(0, t), 0.0f) << "a track without bars has no line times";
    EXPECT_EQ(DLBarLineTime(4, t), 0.0f);

    ASSERT_EQ(DLSetBarLine(0, t, 3.5f), 1u);
    ASSERT_EQ(DLSetBarLine(1, t, 5.5f), 1u);
    EXPECT_EQ(DLBarStart(0, t), 1.5f);
    // A line time is the end of its bar, so bar n starts at line n - 1, and only bar 0 uses the
    // track's start time.
    EXPECT_EQ(DLBarStart(1, t), 3.5f) << "bar 1 starts at bar line 0";
    EXPECT_EQ(DLBarStart(2, t), 5.5f) << "the bar after the last starts at the last line";
    EXPECT_EQ(DLBarLineTime(1, t), 5.5f);
}

// A bar includes its closing line plus a small tolerance: 2.00005 still belongs to bar 0, while
// 2.001 is in bar 1. Times past the last line stay in the last bar, so 9.0 gives 2.
TEST_F(BarLines, BarIndexAtTimeUsesTheTolerance) {
    TrackWithBars({2.0f, 4.0f, 6.0f});
    const struct {
        float time;
        uint32_t bar;
    } rows[] = {
        {0.0f, 0}, {2.0f, 0}, {2.00005f, 0}, {2.001f, 1}, {4.00005f, 1}, {4.001f, 2}, {6.0f, 2}, {9.0f, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.time);
        EXPECT_EQ(DLBarIndexAtTime(row.time), row.bar) << "the time falls in the wrong bar";
    }
}

TEST_F(BarLines, BarIndexWithoutBarsIsZero) {
    TrackWithBars({}, {{5.0f, 6.0f}});
    EXPECT_EQ(DLBarIndexAtTime(5.0f), 0u);
    EXPECT_EQ(DLNoteBarIndex(0), 0u);
}

TEST_F(BarLines, NoteBarIndexReadsTheSortedStart) {
    const int32_t t = TrackWithBars({2.0f, 4.0f, 6.0f}, {{0.5f, 1.0f}, {3.0f, 3.5f}, {5.0f, 5.5f}});
    EXPECT_EQ(DLNoteBarIndex(1), 1u);
    // Only the sorted start is moved, from 3.0 to 5.0 s, which carries the note past the line at
    // 4.0 and into bar 2.
    NoteAt(t, 1).sortedStart = 5.0f;
    EXPECT_EQ(DLNoteBarIndex(1), 2u) << "the bar of a note is found from its sorted start";
    EXPECT_EQ(DLNoteBarIndex(3), 0u) << "an index past the notes should give bar 0";
}

TEST_F(BarLines, CoverageLooksAtTheLast32Notes) {
    std::vector<FixtureNote> notes;
    notes.push_back({0.0f, 50.0f});  // the first note ends far past the bars
    // These are notes 1 to 32, ending between 2.0 and 5.1 s, all before the last line at 8.0. With
    // note 0 there are 33, so the one ending at 50 s falls just outside the 32 looked at.
    for (int i = 0; i < 32; ++i) notes.push_back({1.0f + 0.1f * i, 2.0f + 0.1f * i});
    const int32_t t = TrackWithBars({4.0f, 8.0f}, notes);
    BarCache* cache = BarCacheInstance();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->covered, 0u) << "a new cache should start uncovered";

    EXPECT_EQ(DLBarLinesValid(cache, t), 1u) << "only the last 32 notes count";
    EXPECT_EQ(cache->covered, 1u) << "finding the notes covered should mark the cache";

    cache->covered = 0;
    NoteAt(t, 1).sortedEnd = 8.00005f;  // the first of the last 32, within tolerance
    EXPECT_EQ(DLBarLinesValid(cache, t), 1u) << "a note ending within 0.0001 s of the last line is covered";
    NoteAt(t, 1).sortedEnd = 8.001f;
    // The previous call set the mark again, so it is cleared here; otherwise the final check could
    // not tell an old mark from a new one.
    cache->covered = 0;
    EXPECT_EQ(DLBarLinesValid(cache, t), 0u) << "a latest note past the last line is not covered";
    EXPECT_EQ(cache->covered, 0u) << "an uncovered result should not mark the cache";
}

TEST_F(BarLines, CoverageWithoutBarsOrNotesLeavesTheCache) {
    const int32_t t = TrackWithBars({}, {{0.0f, 1.0f}});
    BarCache* cache = BarCacheInstance();
    EXPECT_EQ(DLBarLinesValid(cache, t), 0u) << "a track without bars does not cover its notes";
    EXPECT_EQ(cache->covered, 0u);

    const int32_t empty = TrackWithBars({2.0f});
    // The result and the mark part ways here: the answer is 1, yet covered stays 0 because there
    // was no note to find covered.
    EXPECT_EQ(DLBarLinesValid(cache, empty), 1u) << "a track without notes is covered";
    EXPECT_EQ(cache->covered, 0u) << "no notes: the cache should be left alone";
}

TEST_F(BarLines, CacheIsOneRecordUntilDiscarded) {
    BarCache* first = BarCacheInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BarCacheInstance(), first) << "later calls should return the same record";
    first->covered = 1;
    BarCacheDiscard();
    BarCacheDiscard();  // a second discard finds nothing
    // Only the content is compared, not the address, since a new record may lie where the old one
    // did. The mark of 1 set before the discard is what tells them apart.
    BarCache* fresh = BarCacheInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->covered, 0u) << "after a discard the record starts uncovered";
}

TEST_F(BarLines, AppendingLoopStopsAtTheTableEnd) {
    // A note far past any bar length the table can hold: the loop appends until the store refuses.
    const int32_t t = TrackWithBars({2.0f}, {{0.0f, 100000.0f}});
    BarCache* cache = BarCacheInstance();
    uint32_t appended = 0;
    while (DLBarLinesValid(cache, t) == 0) {
        const uint32_t n = DLTracks[t].barCount;
        // Line n is the first one past the count, and the track starts with one bar, so n - 1 is
        // valid. Each pass adds 2 s, which reaches only 6144 s of the 100000 needed, so the loop
        // ends through this break when n is 3072.
        if (DLSetBarLine(n, t, DLBarLineTime(n - 1, t) + 2.0f) == 0) break;
        // The bound lies above the 3071 appends expected, so it trips only if the store never
        // refuses.
        ASSERT_LT(++appended, 5000u) << "the appending loop did not stop";
    }
    EXPECT_EQ(DLTracks[t].barCount, 3072u) << "bars should be appended up to the table's end";
    EXPECT_EQ(appended, 3071u);
    EXPECT_EQ(DLBarLineTime(3071, t), 6144.0f);
}

TEST_F(BarLines, LineInsideRangeAndLastNoteTimes) {
    TrackWithBars({2.0f, 4.0f, 6.0f}, {{1.0f, 2.0f}, {5.0f, 5.5f}});
    float time = -1.0f;
    EXPECT_EQ(DLBarLineInsideRange(ToleranceFloat(2.00005f), ToleranceFloat(6.0f), &time), 1u);
    EXPECT_EQ(time, 4.0f) << "a line within tolerance of the range start is not inside it";
    // The line at 6.0 is below 6.00005, but by less than the tolerance, so it counts as equal to
    // the range's end and is left out.
    EXPECT_EQ(DLBarLineInsideRange(ToleranceFloat(4.0f), ToleranceFloat(6.00005f), &time), 0u)
        << "no line lies strictly inside (4, 6)";

    // One matching time is enough: this call matches the last note's start of 5.0 and the next its
    // end of 5.5, each with the other argument wrong. The third passes the first note's exact
    // times and must fail.
    EXPECT_EQ(DLLastNoteMatchesTimes(ToleranceFloat(5.00005f), ToleranceFloat(1.0f)), 1u);
    EXPECT_EQ(DLLastNoteMatchesTimes(ToleranceFloat(1.0f), ToleranceFloat(5.49995f)), 1u);
    EXPECT_EQ(DLLastNoteMatchesTimes(ToleranceFloat(1.0f), ToleranceFloat(2.0f)), 0u)
        << "only the last note's times count";

    BarCache* cache = BarCacheInstance();
    // While the cache is unmarked the answer is the bar count less one, 3 - 1 = 2; once covered is
    // set it is -1.
    EXPECT_EQ(BarCacheLastBarIndex(cache), 2);
    cache->covered = 1;
    EXPECT_EQ(BarCacheLastBarIndex(cache), -1);
}

TEST_F(BarLines, NotationEntriesOfABarFromVisibleNotes) {
    const int32_t t = TrackWithBars({2.0f, 4.0f, 6.0f}, {{0.0f, 1.0f}, {2.5f, 3.0f}, {4.5f, 5.0f}});
    NoteValue* a0 = DLNoteNotationList(&NoteAt(t, 0), 0);
    NoteValue* b0 = DLNoteNotationList(&NoteAt(t, 0), 1);
    NoteValue* a1 = DLNoteNotationList(&NoteAt(t, 1), 0);
    NoteValue* a2 = DLNoteNotationList(&NoteAt(t, 2), 0);
    ASSERT_TRUE(a0 && b0 && a1 && a2) << "notation lists could not be made";
    a0[0].bar = 1;
    a0[1].bar = 0;
    a0[2].bar = 1;  // past the count: not read
    NoteAt(t, 0).notationCountA = 2;
    b0[0].bar = 1;
    NoteAt(t, 0).notationCountB = 1;
    a1[0].bar = 1;
    // The entry above names bar 1, so this note would be collected if the marker were taken for a
    // count instead of for no list.
    NoteAt(t, 1).notationCountA = kNotationNone;  // an absent list
    a2[0].bar = 1;
    NoteAt(t, 2).notationCountA = 1;
    NoteAt(t, 2).flags |= kNoteHidden;  // not visible

    std::vector<BarNotationRef> refs;
    CollectBarNotationEntries(1, t, &refs);
    ASSERT_EQ(refs.size(), 2u) << "only used entries of visible notes in bar 1 count";
    EXPECT_EQ(refs[0].noteIndex, 0u);
    EXPECT_EQ(refs[0].entryIndex, 0u);
    EXPECT_EQ(refs[0].list, 0u);
    EXPECT_EQ(refs[1].noteIndex, 0u);
    EXPECT_EQ(refs[1].list, 1u) << "list B entries are collected too";
    // The same vector is passed again without clearing, so the size of 2 shows that the earlier
    // entries are left in place.
    CollectBarNotationEntries(1, 99, &refs);
    EXPECT_EQ(refs.size(), 2u) << "an invalid track adds nothing";
}

TEST_F(BarLines, NextCompleteBarWithAnEmptyScoreLayout) {
    const int32_t t = TrackWithBars({2.0f, 4.0f, 6.0f, 8.0f}, {{0.0f, 1.0f}});
    NoteAt(t, 0).voice = 9;  // an unassigned note: no voices in use
    uint32_t bar = 1;
    ScoreLayoutNextCompleteBar(&bar);
    EXPECT_EQ(bar, 1u) << "without voices every bar below the count is complete";

    NoteAt(t, 0).voice = 0;  // one voice on staff 0, and the layout holds nothing
    // The bar is both input and output, so the search resumes from 1. Bars 1 and 2 lack the
    // voice's notes, and bar 3, the last of four, always counts as complete, which ends the
    // search.
    ScoreLayoutNextCompleteBar(&bar);
    EXPECT_EQ(bar, 3u) << "no bar holds the voice's notes, so the last bar is reached";
    const uint32_t voices[2] = {1, 0};
    EXPECT_TRUE(ScoreLayoutBarComplete(3, voices)) << "the last bar is always complete";
    EXPECT_FALSE(ScoreLayoutBarComplete(0, voices));
}
