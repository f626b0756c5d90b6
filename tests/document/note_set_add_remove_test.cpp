// Adding notes to and removing them from a note set: the refusals (other track, index past the notes,
// hidden, already present), the range that follows the notes and a clip set, the sort, growth of a
// full set, and removal in place or by marking.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "note_set_fixture.h"

using NoteSetMembers = NoteSetFixture;

// Note 1 is the only entry that may get in. Each refusal is checked by its return value of 0, and
// the entry list compared at the end shows that none of them left a trace.
TEST_F(NoteSetMembers, AddingRefusesWhatTheSetCannotHold) {
    FixtureTrack table = BodilessTrack({0.5f, 1.0f, 1.5f, 2.0f});
    // The flag is set in the table before AddTrack builds the track from it, so index 3 names an
    // existing note and can only be refused for being hidden.
    table.notes[3].flags = kNoteHidden;
    const int32_t track = AddTrack(table);
    // The second track has a real note 0, so the later add from track 1 is refused because the set
    // belongs to another track, not because the note is absent.
    ASSERT_GE(AddTrack(BodilessTrack({0.5f})), 0);
    ASSERT_GE(track, 0);
    NoteSet* set = SetOf(track, {});
    ASSERT_NE(set, nullptr);

    EXPECT_EQ(NoteSetAddNote(set, 0, 1, false, nullptr), 1u) << "adding a visible note failed";
    EXPECT_EQ(NoteSetAddNote(set, 0, 1, false, nullptr), 0u) << "a note was added twice";
    EXPECT_EQ(set->start, 1.0f) << "the first note did not set the range";
    EXPECT_EQ(set->end, 1.05f) << "the first note did not set the range";
    EXPECT_EQ(NoteSetAddNote(set, 1, 0, false, nullptr), 0u) << "a note of another track was added";
    // The track has four notes, 0 to 3, so 4 is the first index outside it and tests the exact
    // bound.
    EXPECT_EQ(NoteSetAddNote(set, 0, 4, false, nullptr), 0u) << "an index past the notes was added";
    EXPECT_EQ(NoteSetAddNote(set, 0, 3, false, nullptr), 0u) << "a hidden note was added";
    EXPECT_EQ(NoteSetAddNote(set, 9, 0, false, nullptr), 0u) << "a track past the table was accepted";
    EXPECT_EQ(NoteSetAddNote(nullptr, 0, 0, false, nullptr), 0u) << "no set accepted a note";
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{1})) << "refusals changed the set";
}

TEST_F(NoteSetMembers, RangeFollowsTheNotesWithinTheClipAndSortsOnRequest) {
    // Each note lasts 0.5 s here, so notes 1, 2 and 3 cover 1.0 to 1.5, 1.5 to 2.0 and 2.0 to 2.5.
    const int32_t track = AddTrack(BodilessTrack({0.5f, 1.0f, 1.5f, 2.0f}, 0.5f));
    ASSERT_GE(track, 0);
    NoteSet* clip = SetOf(track, {});
    NoteSet* set = SetOf(track, {});
    ASSERT_TRUE(clip != nullptr && set != nullptr);
    // The clip set holds no entries; only its range of 1.2 to 2.1 limits the other set. Note 2
    // lies inside it, note 3 passes its end and note 1 starts before it.
    clip->start = 1.2f;
    clip->end = 2.1f;

    ASSERT_EQ(NoteSetAddNote(set, static_cast<uint32_t>(track), 2, false, clip), 1u);
    EXPECT_EQ(set->start, 1.5f);
    EXPECT_EQ(set->end, 2.0f);
    ASSERT_EQ(NoteSetAddNote(set, static_cast<uint32_t>(track), 3, false, clip), 1u);
    EXPECT_EQ(set->end, 2.1f) << "a note reaching past the clip widened the range beyond it";
    // The set holds 2 and 3 at this point, so appending 1 without the sort would give 2, 3, 1.
    ASSERT_EQ(NoteSetAddNote(set, static_cast<uint32_t>(track), 1, true, clip), 1u);
    EXPECT_EQ(set->start, 1.2f) << "a note starting before the clip widened the range beyond it";
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{1, 2, 3})) << "adding with sort left the set unsorted";
}

TEST_F(NoteSetMembers, FullSetGrowsAndRemovalMovesOrMarks) {
    const int32_t track = AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f}));
    ASSERT_GE(track, 0);
    NoteSet* set = SetOf(track, {});
    ASSERT_NE(set, nullptr);
    // An exact-fit copy of a one-entry set leaves no spare slot, so the next add has to enlarge
    // the array.
    ASSERT_EQ(NoteSetAssign(&set, SetOf(track, {0}), true, false), 1u);
    ASSERT_EQ(set->capacity, 1u);
    ASSERT_EQ(NoteSetAddNote(set, static_cast<uint32_t>(track), 2, false, nullptr), 1u) << "a full set did not grow";
    EXPECT_EQ(set->capacity, 1u + kNoteSetGrowth) << "a full set did not grow by 1024";
    // Added without a sort, the entries now read 0, 2, 1, which puts note 2 in the middle, where
    // marking and closing a gap give different results.
    ASSERT_EQ(NoteSetAddNote(set, static_cast<uint32_t>(track), 1, false, nullptr), 1u);

    // With the last argument true the slot is overwritten by the mark and the later entries stay
    // where they are, so positions remain valid until the set is compacted.
    EXPECT_EQ(NoteSetRemoveNote(set, static_cast<uint32_t>(track), 2, true), 1u) << "marking a note failed";
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{0, kNoteSetCompactMark, 1})) << "marking did not mark in place";
    EXPECT_EQ(NoteSetRemoveNote(set, static_cast<uint32_t>(track), 2, false), 0u) << "a marked note was found again";
    EXPECT_EQ(NoteSetRemoveNote(set, static_cast<uint32_t>(track), 0, false), 1u);
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{kNoteSetCompactMark, 1})) << "removal did not close the gap";
    EXPECT_EQ(NoteSetRemoveNote(set, static_cast<uint32_t>(track), 7, false), 0u) << "an index past the notes";

    // Compacting drops the marked slot and leaves note 1 alone. Otherwise the mark would still
    // count as an entry and the next removal would not empty the set.
    NoteSetCompact(set);
    // A value other than -1 is needed here, or the check below could not tell a reset from a field
    // that was never set.
    set->lowerFrequency = 10.0f;
    EXPECT_EQ(NoteSetRemoveNote(set, static_cast<uint32_t>(track), 1, false), 1u);
    EXPECT_EQ(set->count, 0u);
    EXPECT_EQ(set->start, -1.0f) << "an emptied set kept its range";
    EXPECT_EQ(set->lowerFrequency, -1.0f) << "an emptied set kept its frequency range";
}

TEST_F(NoteSetMembers, StartOrderAndCloneReadTheSetsTrack) {
    const int32_t track = AddTrack(BodilessTrack({0.4f, 0.1f, 0.3f, 0.1f}));
    ASSERT_GE(track, 0);
    // Index 9 names no note of this four-note track, and notes 1 and 3 share the start 0.1, which
    // covers both the unknown entry and the tie.
    NoteSet* set = SetOf(track, {0, 1, 2, 3, 9});
    ASSERT_NE(set, nullptr);
    // The result holds positions within the set, not note indexes, one per entry, and the caller
    // releases it with free. Starts 0.4, 0.1, 0.3, 0.1 give 1, 3, 2, 0, and position 4, holding
    // index 9, comes last.
    uint32_t* order = NoteSetStartOrder(set);
    ASSERT_NE(order, nullptr);
    const std::vector<uint32_t> positions(order, order + set->count);
    std::free(order);
    EXPECT_EQ(positions, (std::vector<uint32_t>{1, 3, 2, 0, 4}))
        << "the start order is not ascending, stable, with unknown notes last";

    set->start = 0.1f;
    set->upperFrequency = 300.0f;
    NoteSet* copy = NoteSetClone(set);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Entries(copy), Entries(set)) << "the clone lacks entries";
    EXPECT_NE(copy->id, set->id) << "the clone took the original's id";
    EXPECT_EQ(copy->track, set->track);
    EXPECT_EQ(copy->fepId, set->fepId);
    EXPECT_EQ(copy->upperFrequency, 300.0f) << "the clone lost the frequency range";
    EXPECT_EQ(copy->keep, 0);
    NoteSetFree(copy);
}
