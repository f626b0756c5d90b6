// The Duplicate command on a 4/4 quarter-note grid: a bar's notes land exactly one bar later, bar lines
// are added when that bar lies past the last one, a duplicated time range replaces the notes already
// at the destination, and the edit lock is given back on every path.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "document/timing/bar_grid_index.h"
#include "document/timing/bar_lines.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_set.h"
#include "document/selection/selection_duplicate.h"
#include "editor/view/beat_subdivisions.h"
#include "platform/mutex.h"
#include "note_set_fixture.h"

namespace {

// Duplicate on the view's grid of a 4/4 bar: quarter notes.
void DuplicateOnQuarterGrid() {
    // The array has one entry more than kMaxBeatSubdivisions, and the same size is given to the
    // builder. The builder's result goes straight to DuplicateSelection along with the entries it
    // describes.
    BeatGridEntry grid[kMaxBeatSubdivisions + 1];
    DuplicateSelection(grid, BuildBeatSubdivisions(grid, kMaxBeatSubdivisions + 1, -1, 0.0f));
}

// Each test lays out bars and notes with BarTrack, writes the selection by hand, runs the command,
// and compares the track's notes, its bar lines and the moved selection. A bar lasts 2 s, so a
// copy one bar later is 2 s later and a quarter is 0.5 s.
class DuplicateOnBeatGrid : public NoteSetFixture {
protected:
    // A 4/4 track with bar lines every 2 s (bars lines 2, 4, ... 2 x bars) and the given notes.
    static int32_t BarTrack(uint32_t bars, const std::vector<std::pair<float, float>>& notes) {
        FixtureTrack table;
        for (const auto& [start, end] : notes) table.notes.push_back(FixtureNote{start, end, false});
        const int32_t t = AddTrack(table);
        DLTracks[t].timeSigNumerator = 4;
        DLTracks[t].timeSigDenominator = 4;
        // Line i lies at 2(i + 1) seconds, so four bars give lines at 2, 4, 6 and 8 s, and the
        // stretch before 2 s comes before the first line.
        for (uint32_t i = 0; i < bars; ++i) DLSetBarLine(i, t, 2.0f * static_cast<float>(i + 1));
        return t;
    }

    // Reads the placement times in the order the list stores them, so the comparisons also check
    // where the copies were inserted.
    static std::vector<std::pair<float, float>> Notes(int32_t t) {
        std::vector<std::pair<float, float>> notes;
        for (uint32_t i = 0; i < DLTracks[t].noteLists[0].count; ++i) {
            notes.emplace_back(NoteAt(t, i).placementStart, NoteAt(t, i).placementEnd);
        }
        return notes;
    }

    // Writes the selection set directly, replacing what it held. The indexes refer to the track's
    // note list, so the track must be built first; a range of -1 to -1 stands for no range.
    static void SelectNotesAndRange(const std::vector<uint32_t>& indexes, float start, float end) {
        NoteSelectionSet->count = 0;
        for (uint32_t index : indexes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = index;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }

    // Edit locks nest on one thread, so a lock left behind would not stop later edits in the same
    // test. It has to be asked for directly.
    static void ExpectLockGivenBack() {
        EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "Duplicate kept the edit lock";
    }
};

TEST_F(DuplicateOnBeatGrid, ABarOfNotesLandsOneBarLater) {
    const int32_t t = BarTrack(4, {{2.0f, 2.9f}, {3.0f, 4.0f}});
    SelectNotesAndRange({0, 1}, 2.0f, 4.0f);
    DuplicateOnQuarterGrid();
    ExpectLockGivenBack();
    // The copies are the originals plus 2 s: 2.0 to 2.9 becomes 4.0 to 4.9, and 3.0 to 4.0 becomes
    // 5.0 to 6.0.
    const std::vector<std::pair<float, float>> expected = {{2.0f, 2.9f}, {3.0f, 4.0f}, {4.0f, 4.9f}, {5.0f, 6.0f}};
    const std::vector<std::pair<float, float>> notes = Notes(t);
    ASSERT_EQ(notes.size(), expected.size()) << "the bar was not copied once";
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NEAR(notes[i].first, expected[i].first, 1e-4) << "note " << i << " starts in the wrong place";
        EXPECT_NEAR(notes[i].second, expected[i].second, 1e-4) << "note " << i << " ends in the wrong place";
    }
    EXPECT_EQ(NoteSelectionSet->count, 2u) << "the copies did not become the selection";
    EXPECT_NEAR(NoteSelectionSet->start, 4.0f, 1e-4) << "the selection's range did not follow the copies";
    // The copied bar ends at 6 s, inside the lines that reach 8 s, so the count must stay 4.
    EXPECT_EQ(DLTracks[t].barCount, 4u) << "bars were added inside the track";
}

TEST_F(DuplicateOnBeatGrid, ABarPastTheLastBarLineGetsItsLine) {
    const int32_t t = BarTrack(2, {{2.0f, 2.9f}, {3.0f, 4.0f}});
    SelectNotesAndRange({0, 1}, 2.0f, 4.0f);
    DuplicateOnQuarterGrid();
    ExpectLockGivenBack();
    ASSERT_EQ(DLTracks[t].barCount, 3u) << "no bar line was added for the copied bar";
    // The lines end at 4 s, but the copy fills 4 to 6 s. The new line, index 2, is the last line
    // plus the 2 s length of the bar before it.
    EXPECT_NEAR(DLBarLineTime(2, t), 6.0f, 1e-4) << "the added bar does not have the last bar's length";
    EXPECT_EQ(DLTracks[t].noteLists[0].count, 4u) << "the bar was not copied past the last bar line";
}

TEST_F(DuplicateOnBeatGrid, ATimeRangeReplacesTheNotesAtTheDestination) {
    const int32_t t = BarTrack(4, {{2.5f, 3.0f}, {4.6f, 5.2f}});
    // No note is selected, so the range alone decides. The note at 2.5 s is copied to 4.5 s, and
    // the one at 4.6 s lies in the destination of 4 to 6 s and must go, which leaves two notes.
    SelectNotesAndRange({}, 2.0f, 4.0f);
    DuplicateOnQuarterGrid();
    ExpectLockGivenBack();
    const std::vector<std::pair<float, float>> notes = Notes(t);
    ASSERT_EQ(notes.size(), 2u) << "the note at the destination was kept beside the copy";
    EXPECT_NEAR(notes[1].first, 4.5f, 1e-4) << "the copy does not start one bar later";
    EXPECT_NEAR(NoteSelectionSet->start, 4.0f, 1e-4) << "the range did not move to the copy";
    EXPECT_NEAR(NoteSelectionSet->end, 6.0f, 1e-4) << "the range did not move to the copy";
}

TEST_F(DuplicateOnBeatGrid, NothingWithoutARange) {
    const int32_t t = BarTrack(4, {{2.0f, 2.9f}});
    // Note 0 is selected on purpose: a selected note without a range must not be enough. The lock
    // is checked here too, because this path ends early.
    SelectNotesAndRange({0}, -1.0f, -1.0f);
    DuplicateOnQuarterGrid();
    ExpectLockGivenBack();
    EXPECT_EQ(DLTracks[t].noteLists[0].count, 1u) << "Duplicate acted without a selected range";
}

}  // namespace

namespace {

using BarGridPositions = DuplicateOnBeatGrid;

// On bars of 2 s with a quarter grid (0.25, 0.5, 0.75, 1.0), a time just past a grid point counts as
// after it, before it or near it by the bias of each lookup.
TEST_F(BarGridPositions, EachLookupPlacesATimeByItsOwnBias) {
    BarTrack(4, {});
    BeatGridEntry table[kMaxBeatSubdivisions + 1];
    const uint32_t n = BuildBeatSubdivisions(table, kMaxBeatSubdivisions + 1, -1, 0.0f);
    // The grid has four points, so 3 is the index of the last one, not the number of points. The
    // rows use n in that sense.
    ASSERT_EQ(n, 3u) << "the fixture's grid is not a quarter grid";
    struct Row {
        const char* name;
        uint32_t bar;
        float time;
        uint32_t after, before, near;
    };
    // The answers are indexes into the table. Bar 1 runs from 2 to 4 s, so 2.5 s is exactly 0.25,
    // entry 0: the lookup after moves on to entry 1, the other two stay. 3.9 s is 0.95 of the bar,
    // past the 0.75 of entry 2, and all three give entry 3. A bar that does not exist gives n.
    const Row rows[] = {
        {"on the first quarter of bar 1", 1, 2.5f, 1, 0, 0},
        {"5 ms past the first quarter", 1, 2.51f, 1, 0, 1},
        {"at the bar's start", 1, 2.0f, 0, 0, 0},
        {"late in the bar", 1, 3.9f, 3, 3, 3},
        {"a bar past the last", 9, 2.5f, n, n, n},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BarGridIndexAfter(row.bar, table, n, row.time), row.after) << "the grid step after is wrong";
        EXPECT_EQ(BarGridIndexBefore(row.bar, table, n, row.time), row.before) << "the grid step before is wrong";
        EXPECT_EQ(BarGridIndexNear(row.bar, table, n, row.time), row.near) << "the nearby grid step is wrong";
    }
}

}  // namespace
