// Whether a note counts as selected: the resumable membership search walked forward and backward over
// notes in time order, and the time-range mode with its edges and marked tracks.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/tracks/track_table.h"
#include "note_set_fixture.h"

namespace {

// Twelve notes, 0.1 s apart, in time order.
std::vector<float> TwelveStarts() {
    std::vector<float> starts;
    // Multiplying instead of adding 0.1 repeatedly keeps rounding errors from building up along
    // the list.
    for (int i = 0; i < 12; ++i) starts.push_back(0.1f * static_cast<float>(i));
    return starts;
}

}  // namespace

using SelectionMembership = NoteSetFixture;

TEST_F(SelectionMembership, ForwardWalkResumesAfterEachMatch) {
    ASSERT_GE(AddTrack(BodilessTrack(TwelveStarts())), 0);
    // The entries must ascend, as the notes do in time, because a resumed search relies on passing
    // over earlier entries for good.
    const std::vector<uint32_t> members = {1, 4, 5, 9, 11};
    NoteSet* set = SetOf(0, members);
    ASSERT_NE(set, nullptr);
    // An independent lookup gives the expected answer for each note, so the walk is not judged by
    // its own state.
    const std::set<uint32_t> reference(members.begin(), members.end());

    uint32_t position = 0;
    for (uint32_t note = 0; note < 12; ++note) {
        SCOPED_TRACE("note " + std::to_string(note));
        const uint32_t before = position;
        // Position is an index into the set's entries and is carried from call to call; the last
        // argument, 1, asks for a forward search. A match leaves it one past the entry found, so
        // finding note 1 moves it from 0 to 1.
        const bool found = NoteSetContains(set, note, 0, &position, 1);
        EXPECT_EQ(found, reference.count(note) == 1) << "the forward walk answered wrongly";
        EXPECT_GE(position, before) << "the forward walk moved its position back";
        if (found) {
            // A match leaves the position at 1 or more, so subtracting one cannot wrap around.
            EXPECT_EQ(set->indexes[position - 1], note) << "the position does not follow the match";
        }
    }
    EXPECT_EQ(position, set->count) << "the walk did not end past the last entry";
    // Note 11 is in the set, but the position already equals the count, so the answer has to be
    // false without reading past the entries.
    EXPECT_FALSE(NoteSetContains(set, 11, 0, &position, 1)) << "a position past the end still searched";

    // Entries for notes well before the searched one move the position up to them.
    position = 0;
    EXPECT_FALSE(NoteSetContains(set, 7, 0, &position, 1));
    // Entries 1, 4 and 5 come before note 7 and 9 comes after it. The position stops on the entry
    // for 5, not past it, so the next search still sees 9 and leaves 4 behind it.
    EXPECT_EQ(position, 2u) << "the position did not move to the last earlier entry (note 5)";
    EXPECT_TRUE(NoteSetContains(set, 9, 0, &position, 1)) << "the resumed search missed note 9";
    EXPECT_EQ(position, 4u);
}

TEST_F(SelectionMembership, BackwardWalkResumesBeforeEachMatch) {
    ASSERT_GE(AddTrack(BodilessTrack(TwelveStarts())), 0);
    const std::vector<uint32_t> members = {0, 3, 4, 8, 10};
    NoteSet* set = SetOf(0, members);
    ASSERT_NE(set, nullptr);
    const std::set<uint32_t> reference(members.begin(), members.end());

    // A backward walk starts on the last entry, index 4 here, and a match leaves the position one
    // before the entry found.
    uint32_t position = set->count - 1;
    for (int32_t note = 11; note >= 0; --note) {
        SCOPED_TRACE("note " + std::to_string(note));
        // The position is unsigned, so stepping below 0 wraps to the largest value. Reading it as
        // signed turns that into -1 and keeps the comparison below correct at the final step.
        const int32_t before = static_cast<int32_t>(position);
        const bool found = NoteSetContains(set, static_cast<uint32_t>(note), 0, &position, -1);
        EXPECT_EQ(found, reference.count(static_cast<uint32_t>(note)) == 1) << "the backward walk answered wrongly";
        EXPECT_LE(static_cast<int32_t>(position), before) << "the backward walk moved its position forward";
        if (found) {
            // After note 0 matches, the signed position is -1, and adding one gives index 0, the
            // entry that matched.
            EXPECT_EQ(set->indexes[static_cast<int32_t>(position) + 1], static_cast<uint32_t>(note))
                << "the position does not lie just before the match";
        }
    }
    EXPECT_EQ(static_cast<int32_t>(position), -1) << "the walk did not end before the first entry";
    EXPECT_FALSE(NoteSetContains(set, 0, 0, &position, -1)) << "a negative position still searched";

    // Entries for notes well after the searched one move the position down to them.
    position = set->count - 1;
    EXPECT_FALSE(NoteSetContains(set, 6, 0, &position, -1));
    // The search starts on the entry for note 10 and steps to the one for 8; the next entry, 4,
    // lies before note 6, so the position stays at 3.
    EXPECT_EQ(position, 3u) << "the position did not move to the last later entry (note 8)";
}

TEST_F(SelectionMembership, PlainSearchHonoursTheTrackFilter) {
    ASSERT_GE(AddTrack(BodilessTrack({0.1f, 0.2f})), 0);
    ASSERT_GE(AddTrack(BodilessTrack({0.1f, 0.2f})), 0);
    // Both tracks have a note 1, so only the track filter can tell them apart; -1 turns the filter
    // off, and a null position with direction 0 asks for a plain search.
    NoteSet* set = SetOf(1, {1});
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(NoteSetContains(set, 1, -1, nullptr, 0)) << "an unfiltered search missed the entry";
    EXPECT_TRUE(NoteSetContains(set, 1, 1, nullptr, 0)) << "a search filtered to the set's track missed it";
    EXPECT_FALSE(NoteSetContains(set, 1, 0, nullptr, 0)) << "a search filtered to another track found it";
    EXPECT_FALSE(NoteSetContains(nullptr, 1, -1, nullptr, 0)) << "no set contained a note";

    ASSERT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    EXPECT_TRUE(NoteIsSelected(0, nullptr)) << "the selected note is not reported selected";
    EXPECT_FALSE(NoteIsSelectedInTrack(1, 0, nullptr)) << "a note of another track counts as selected";
    EXPECT_FALSE(NoteSelectedOrInRange(-1, 0, -1, nullptr)) << "a negative part counts as selected";
    EXPECT_FALSE(NoteIsSelected(-1, nullptr)) << "a negative note counts as selected";
}

TEST_F(SelectionMembership, TimeRangeModeUsesTheRangeEdges) {
    // The first two starts lie just before the range on either side of a tolerance of about 0.0001
    // s: 0.00005 s early still counts, 0.00015 s early does not.
    FixtureTrack table = BodilessTrack({0.99995f, 0.99985f, 1.0f, 1.5f, 2.0f});
    ASSERT_GE(AddTrack(table), 0);
    SelectionByTimeRange = true;
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.0f;

    struct EdgeRow {
        const char* name;
        int32_t note;
        bool selected;
    };
    const EdgeRow rows[] = {
        {"0.00005 s before the start", 0, true},
        {"0.00015 s before the start", 1, false},
        {"at the start", 2, true},
        {"inside", 3, true},
        {"at the end", 4, false},
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoteIsSelected(row.note, nullptr), row.selected) << "the time range judged the note wrongly";
    }
    EXPECT_FALSE(NoteIsSelected(5, nullptr)) << "a note past the list counts as selected";

    // Note 2 starts exactly at the range start and was selected a moment ago, so this shows that a
    // range of no length selects nothing, even at its own edge.
    NoteSelectionSet->end = NoteSelectionSet->start;
    EXPECT_FALSE(NoteIsSelected(2, nullptr)) << "an empty range selected a note";
}

TEST_F(SelectionMembership, TimeRangeModeAppliesOnlyToMarkedTracks) {
    ASSERT_GE(AddTrack(BodilessTrack({1.5f})), 0);
    ASSERT_GE(AddTrack(BodilessTrack({1.5f})), 0);
    SelectionByTimeRange = true;
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.0f;
    EXPECT_TRUE(NoteIsSelectedInTrack(0, 0, nullptr)) << "without marks the current track's note is out";
    EXPECT_TRUE(NoteIsSelectedInTrack(1, 0, nullptr)) << "without marks another track's note is out";

    // With no marks both tracks were open to the range; a single mark is enough to shut out the
    // unmarked ones.
    DLTrackMarks[1] = 1;
    EXPECT_FALSE(NoteIsSelectedInTrack(0, 0, nullptr)) << "an unmarked track's note counts while one is marked";
    EXPECT_TRUE(NoteIsSelectedInTrack(1, 0, nullptr)) << "the marked track's note is out";
    // The mark is global, so it is taken back by hand. The checks above are EXPECTs, which do not
    // leave the test on failure, so this line is still reached.
    DLTrackMarks[1] = 0;
}
