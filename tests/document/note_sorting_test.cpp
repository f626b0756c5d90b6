// Sorting a track's notes by placement start: the out-of-order span, equal starts kept on the bubble
// path, the quicksort path for long spans, a sorted list that is only refreshed, sorting from an
// index on, and the sort of a free note array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "document/analysis/input_activity.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/selection/selection.h"
#include "track_fixture.h"

namespace {

// Builds tracks whose notes can be recognised after a move, and keeps the selection and the two
// note indexes in a known state, since sorting rewrites them along with the notes.
class NoteSorting : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        ASSERT_NE(NoteSelectionSet, nullptr);
        NoteSelectionSet->count = 0;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    // The selection and the note indexes are globals that outlive the test. Left as they are, they
    // would name notes of a track that the next test does not have.
    void TearDown() override {
        NoteSelectionSet->count = 0;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
        TrackTableFixture::TearDown();
    }

    // A current track whose notes start at the given times; body id k + 1 marks note k.
    int32_t TrackWithStarts(const std::vector<float>& starts) {
        FixtureTrack table;
        for (float start : starts) {
            FixtureNote note;
            note.start = start;
            note.end = start + 0.25f;
            note.frames = 2;
            table.notes.push_back(note);
        }
        // The second argument makes the new track the current one, which lets a test sort it by
        // passing -1. The check below it is an EXPECT because a fatal assertion cannot be used in
        // a function that returns a value.
        const int32_t t = AddTrack(table, true);
        EXPECT_GE(t, 0);
        for (uint32_t k = 0; k < starts.size(); ++k) NoteAt(t, k).part.body->id = k + 1;
        return t;
    }

    // Reads the body ids in list order. Ids belong to the bodies and move with their notes, so the
    // result shows where each original note ended up.
    static std::vector<uint32_t> Ids(int32_t t) {
        std::vector<uint32_t> ids;
        const DLNoteList& list = DLTracks[t].noteLists[0];
        for (uint32_t k = 0; k < list.count; ++k) ids.push_back(list.notes[k].part.body->id);
        return ids;
    }

    static bool InOrder(int32_t t) {
        const DLNoteList& list = DLTracks[t].noteLists[0];
        // Writing k + 1 < count keeps an empty list out of the loop, where the unsigned count - 1
        // would wrap. Equal starts count as in order.
        for (uint32_t k = 0; k + 1 < list.count; ++k) {
            if (list.notes[k].placementStart > list.notes[k + 1].placementStart) return false;
        }
        return true;
    }

    static bool SortedTimesRefreshed(int32_t t) {
        const DLNoteList& list = DLTracks[t].noteLists[0];
        for (uint32_t k = 0; k < list.count; ++k) {
            const DLNote& note = list.notes[k];
            // An exact float comparison is right here, because the sorted times are expected to
            // equal the placement times and not just to come near them.
            if (note.sortedStart != note.placementStart || note.sortedEnd != note.placementEnd) return false;
        }
        return true;
    }

    // Writes straight into the selection's array without growing it, so the list must fit its
    // capacity. The longest one used here has five entries.
    static void FillSelection(const std::vector<uint32_t>& indexes) {
        std::copy(indexes.begin(), indexes.end(), NoteSelectionSet->indexes);
        NoteSelectionSet->count = static_cast<uint32_t>(indexes.size());
    }
};

}  // namespace

TEST_F(NoteSorting, SortRangeNarrowsToTheOutOfOrderSpan) {
    const int32_t t = TrackWithStarts({1.0f, 3.0f, 2.0f, 4.0f, 5.0f});
    // first and end are read as the half-open span to examine and overwritten with the span to
    // sort: for 1, 3, 2, 4, 5 the span 0 to 5 shrinks to 1 to 3, which covers notes 1 and 2.
    uint32_t first = 0;
    uint32_t end = 5;
    EXPECT_TRUE(NoteSortRange(&first, &end, t)) << "notes 1 and 2 are out of order";
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(end, 3u);

    first = 3;
    end = 4;
    EXPECT_FALSE(NoteSortRange(&first, &end, t)) << "a span of one note has nothing to sort";
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(end, 0u);

    // Note 1 starts later than note 2, but it lies outside the span asked for and must not be
    // considered.
    first = 2;
    end = 5;
    EXPECT_FALSE(NoteSortRange(&first, &end, t)) << "notes 2..4 are in order";
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(end, 0u);

    // Only the neighbours 2.0 and 0.7 are out of order, yet the span has to reach back to index 1,
    // because 0.7 belongs right after 0.5. Sorting just that pair would leave the list unsorted.
    const int32_t moved = TrackWithStarts({0.5f, 1.0f, 1.5f, 2.0f, 0.7f, 3.0f});
    first = 0;
    end = 6;
    EXPECT_TRUE(NoteSortRange(&first, &end, moved));
    EXPECT_EQ(first, 1u) << "the span should start where the moved note belongs";
    EXPECT_EQ(end, 5u) << "the span should end at the moved note";
}

TEST_F(NoteSorting, BubblePathKeepsEqualStartsInOrder) {
    const int32_t t = TrackWithStarts({3.0f, 1.0f, 2.0f, 1.0f, 1.0f, 0.5f});
    // The selected notes have the ids 1, 4 and 6, which end at positions 5, 2 and 0. The current
    // note, id 5, ends at position 3.
    FillSelection({0, 3, 5});
    CurrentNoteIndex = 4;
    // Track -1 stands for the current track. The last argument allows the quicksort, but a span of
    // six is short enough to stay on the path that keeps equal starts in order.
    EXPECT_EQ(DLSortNotes(0, -1, 0, 0, 0, true), 0);
    EXPECT_EQ(Ids(t), (std::vector<uint32_t>{6, 2, 4, 5, 3, 1})) << "equal starts (notes 2, 4, 5) must keep their order";
    EXPECT_TRUE(SortedTimesRefreshed(t)) << "every note's sorted times should be refreshed";
    std::vector<uint32_t> selection(NoteSelectionSet->indexes, NoteSelectionSet->indexes + NoteSelectionSet->count);
    EXPECT_EQ(selection, (std::vector<uint32_t>{0, 2, 5})) << "the selection follows its notes, sorted ascending";
    EXPECT_EQ(CurrentNoteIndex, 3) << "the current note follows its note";
}

TEST_F(NoteSorting, SortedListIsOnlyRefreshed) {
    const int32_t t = TrackWithStarts({0.0f, 0.5f, 1.0f, 1.5f});
    // These values match no placement time, so the check after the sort can pass only if the times
    // were written again, even though no note moved.
    for (uint32_t k = 0; k < 4; ++k) {
        NoteAt(t, k).sortedStart = 9.0f;
        NoteAt(t, k).sortedEnd = 9.5f;
    }
    // The selection is given in descending order on purpose: sorting it would put 1 first, which
    // would show that the sort had touched it without need.
    FillSelection({3, 1});
    EXPECT_EQ(DLSortNotes(0, t, 0, 0, 0, false), 0);
    EXPECT_EQ(Ids(t), (std::vector<uint32_t>{1, 2, 3, 4})) << "a sorted list should not move";
    EXPECT_TRUE(SortedTimesRefreshed(t)) << "the sorted times should still be refreshed";
    EXPECT_EQ(NoteSelectionSet->indexes[0], 3u) << "nothing moved, so the selection is left as it was";
}

TEST_F(NoteSorting, SortsOnlyFromTheFirstIndex) {
    const int32_t t = TrackWithStarts({2.0f, 1.0f, 4.0f, 3.0f});
    // The fourth argument is the first index to sort. From 2 on, only 4.0 and 3.0 change places,
    // while 2.0 and 1.0 in front stay out of order.
    EXPECT_EQ(DLSortNotes(0, t, 0, 2, 0, false), 0);
    EXPECT_EQ(Ids(t), (std::vector<uint32_t>{1, 2, 4, 3})) << "notes before the first index stay";
    EXPECT_EQ(DLSortNotes(0, t, 0, 3, 0, false), 0);  // one note from there: nothing to do
    EXPECT_EQ(Ids(t), (std::vector<uint32_t>{1, 2, 4, 3}));
}

TEST_F(NoteSorting, QuicksortPathSortsLongSpans) {
    // A fixed seed gives the same starts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<float> starts(3000);
    // The starts are multiples of 0.01 below 200 and may coincide. The quicksort is not held to an
    // order among equal starts, so the test checks order and completeness and not one exact list
    // of ids.
    for (float& start : starts) start = 0.01f * static_cast<float>(random() % 20000);
    const int32_t t = TrackWithStarts(starts);
    std::vector<uint32_t> chosen = {5, 17, 2999, 1500, 640};
    FillSelection(chosen);
    std::vector<uint32_t> selectedIds;
    // Indexes change in the sort but ids do not, so the selection is remembered by id, which is
    // index + 1 before the sort.
    for (uint32_t k : chosen) selectedIds.push_back(k + 1);
    std::sort(selectedIds.begin(), selectedIds.end());

    EXPECT_EQ(DLSortNotes(0, t, 0, 0, 0, true), 0);
    EXPECT_TRUE(InOrder(t)) << "the quicksort path left notes out of order";
    EXPECT_TRUE(SortedTimesRefreshed(t));
    std::vector<uint32_t> ids = Ids(t);
    // Sorting a copy of the ids and comparing it with 1 to 3000 catches a note that was
    // overwritten or copied twice, which the order check alone would miss.
    std::vector<uint32_t> all(ids);
    std::sort(all.begin(), all.end());
    std::vector<uint32_t> expected(3000);
    std::iota(expected.begin(), expected.end(), 1u);
    EXPECT_EQ(all, expected) << "the sort lost or doubled notes";
    std::vector<uint32_t> nowSelected;
    // Each selected index is turned back into an id through the new list, which gives the set of
    // notes the selection now names.
    for (uint32_t k = 0; k < NoteSelectionSet->count; ++k) nowSelected.push_back(ids[NoteSelectionSet->indexes[k]]);
    std::sort(nowSelected.begin(), nowSelected.end());
    EXPECT_EQ(nowSelected, selectedIds) << "the selection no longer names its notes";
    EXPECT_TRUE(std::is_sorted(NoteSelectionSet->indexes, NoteSelectionSet->indexes + NoteSelectionSet->count))
        << "the selection should be sorted ascending";
}

TEST_F(NoteSorting, LongSpanWithoutQuicksortKeepsEqualStarts) {
    std::vector<float> starts(1100);
    // The integer division makes a descending list with groups of equal starts: 110 once, then 109
    // ten times, and so on down to 0.
    for (uint32_t k = 0; k < starts.size(); ++k) starts[k] = static_cast<float>((starts.size() - k) / 10);
    const int32_t t = TrackWithStarts(starts);
    // The false at the end forbids the quicksort, so even 1100 notes must be sorted by the path
    // that keeps equal starts in order.
    EXPECT_EQ(DLSortNotes(0, t, 0, 0, 0, false), 0);
    EXPECT_TRUE(InOrder(t));
    const std::vector<uint32_t> ids = Ids(t);
    for (uint32_t k = 0; k + 1 < ids.size(); ++k) {
        // The ids rose with the index before the sort, so within a group of equal starts they must
        // still rise.
        if (NoteAt(t, k).placementStart == NoteAt(t, k + 1).placementStart) {
            ASSERT_LT(ids[k], ids[k + 1]) << "equal starts changed order at position " << k;
        }
    }
}

TEST_F(NoteSorting, PermutationAndArraySorts) {
    const int32_t t = TrackWithStarts({4.0f, 1.0f, 3.0f, 1.0f, 0.0f});
    const DLNote* notes = DLTracks[t].noteLists[0].notes;
    std::vector<uint32_t> perm = {0, 1, 2, 3, 4};
    // Only the index array is rearranged and the notes stay where they are, so the starts are read
    // through perm. The starts are compared because the order of the two notes at 1.0 is left
    // open.
    EXPECT_EQ(NoteIndexSortByStart(notes, perm.data(), 5), 1);
    std::vector<float> sortedStarts;
    for (uint32_t k : perm) sortedStarts.push_back(notes[k].placementStart);
    EXPECT_EQ(sortedStarts, (std::vector<float>{0.0f, 1.0f, 1.0f, 3.0f, 4.0f}));

    std::vector<uint32_t> partial = {0, 1, 2, 3, 4};
    // The last two arguments are the first position and the number of entries. Entries 2, 3 and 4
    // name the starts 3.0, 1.0 and 0.0 and come out as 0.0, 1.0, 3.0.
    EXPECT_EQ(NoteIndexSortRangeByStart(notes, partial.data(), 2, 3), 1);
    EXPECT_EQ(partial[0], 0u) << "entries before the range must stay";
    EXPECT_EQ(partial[1], 1u);
    EXPECT_EQ(notes[partial[2]].placementStart, 0.0f);
    EXPECT_EQ(notes[partial[4]].placementStart, 3.0f);

    // The calls above moved no note, so indexes 0 and 4 still mean the ids 1 and 5.
    FillSelection({0, 4});
    // Success is 1 here, whereas DLSortNotes gives 0.
    EXPECT_EQ(DLSortNoteArray(DLTracks[t].noteLists[0].notes, 5, t), 1);
    EXPECT_TRUE(InOrder(t));
    const std::vector<uint32_t> ids = Ids(t);
    std::vector<uint32_t> selectedIds = {ids[NoteSelectionSet->indexes[0]], ids[NoteSelectionSet->indexes[1]]};
    // Each selection entry follows its own note and keeps its place: the first now holds 4 and the
    // second 0. Unlike after DLSortNotes, the entries are not put in ascending order.
    EXPECT_EQ(selectedIds, (std::vector<uint32_t>{1, 5})) << "the selection should follow the array sort";
}

// Several workers store the notes of one run in whatever order they finish; the array sort must give
// notes that start together one order whatever order they came in: the earlier end, the lower
// frequency, the louder first.
TEST_F(NoteSorting, ArraySortPutsEqualStartsInOneOrderWhateverTheirOrderBefore) {
    struct Tie {
        float end;
        float frequency;
        uint32_t volume;
    };
    // Body ids 1 - 5 in the order the sort must give; note 0 starts earlier than the rest.
    const std::vector<Tie> ties = {{1.5f, 220.0f, 90}, {1.5f, 330.0f, 200}, {1.5f, 330.0f, 80},
                                   {1.5f, std::nanf(""), 10}, {2.0f, 110.0f, 500}};
    // The same five notes arrive in listed, reversed and mixed order. A sort that merely kept
    // equal starts in arrival order would give three different results.
    const std::vector<std::vector<uint32_t>> arrivals = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 4, 0, 3, 1}};
    for (const std::vector<uint32_t>& arrival : arrivals) {
        std::vector<float> starts(ties.size() + 1, 1.0f);
        starts[2] = 0.5f;
        const int32_t t = TrackWithStarts(starts);
        // Position 2 holds the earlier note (id 9); the ties fill the other positions in arrival order.
        uint32_t slot = 0;
        for (uint32_t k = 0; k < starts.size(); ++k) {
            DLNote& note = NoteAt(t, k);
            // The earlier note takes no entry from arrival, so slot advances only for the ties. In
            // the second arrival, position 0 gets tie 4 with id 5, and position 3 gets tie 2 with
            // id 3.
            if (k == 2) {
                note.part.body->id = 9;
                continue;
            }
            const uint32_t which = arrival[slot++];
            note.part.body->id = which + 1;
            // The end, frequency and volume are written after the track was built, so these values
            // and not the fixture's defaults decide between equal starts.
            note.placementEnd = ties[which].end;
            note.part.frequency = ties[which].frequency;
            note.part.volume = ties[which].volume;
        }
        ASSERT_EQ(DLSortNoteArray(DLTracks[t].noteLists[0].notes, static_cast<uint32_t>(starts.size()), t), 1);
        // Id 9 leads by its earlier start. Among the notes ending at 1.5, the one with a NaN
        // frequency (4) comes first, then 220 (1), then 330 with volume 200 before 80 (2, 3), and
        // the later end (5) is last. NaN compares false with every number, so its place needs a
        // rule of its own to be the same for each arrival.
        EXPECT_EQ(Ids(t), (std::vector<uint32_t>{9, 4, 1, 2, 3, 5}))
            << "arrival " << arrival[0] << arrival[1] << arrival[2] << arrival[3] << arrival[4];
    }
}

TEST_F(NoteSorting, NothingForAMissingOrEmptyTrack) {
    // This test has added no track yet, so there is no current one for -1 to stand for, and 12
    // names no track either. Both give 0, the same result as a finished sort.
    EXPECT_EQ(DLSortNotes(0, -1, 0, 0, 0, true), 0);
    EXPECT_EQ(DLSortNotes(0, 12, 0, 0, 0, true), 0);
    const int32_t t = TrackWithStarts({});
    EXPECT_EQ(DLSortNotes(0, t, 0, 0, 0, true), 0);
    // With a count of 0 the null array must not be read, and track -1 must be accepted.
    EXPECT_EQ(DLSortNoteArray(nullptr, 0, -1), 1) << "an empty array is sorted";
}

TEST_F(NoteSorting, WaitsWhileALayerReceivesLiveInput) {
    const int32_t t = TrackWithStarts({2.0f, 1.0f});
    // While InputLayerTrack names the track, the sort returns 0 without moving a note, so the
    // return value does not tell a caller whether the list is sorted.
    InputLayerTrack = t;
    EXPECT_EQ(DLSortNotes(0, t, 0, 0, 0, true), 0);
    // The variable is a global that the fixture's TearDown does not reset, so it is cleared as
    // soon as the blocked call is done. Left set, it could hold back sorting in a later test.
    InputLayerTrack = -1;
    EXPECT_EQ(Ids(t), (std::vector<uint32_t>{1, 2})) << "notes must not be reordered during live input";
    EXPECT_EQ(DLSortNotes(0, t, 0, 0, 0, true), 0);
    EXPECT_EQ(Ids(t), (std::vector<uint32_t>{2, 1})) << "once the input stops the sort runs";
}
