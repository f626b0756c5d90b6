// Stored note indexes keep naming their notes while notes are inserted, deleted, sorted and swapped:
// a seeded random walk over two tracks with the selection, sets of both tracks, the playing preview
// copy, a note group and the current and second note, checked after every step by the body ids the
// stored indexes name. Also the per-set shift table and the current note at the end of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/selection/selection.h"
#include "track_fixture.h"

namespace {

// DLDeleteNote with the edit lock held, as the document's own callers hold it.
void DeleteNote(uint32_t noteIndex, int32_t track, uint32_t fepId, uint32_t mode, bool removeRecord) {
    // The guard lives until the function returns, so the lock covers the whole deletion and is
    // given back before the test looks at the result.
    EditLockGuard edit;
    DLDeleteNote(noteIndex, track, fepId, mode, removeRecord);
}

// Body id of a note that has none.
constexpr uint32_t kNoBody = 0xFFFFFFFF;

// Tells notes apart by an id kept in the note body. The body travels with its record when records
// move, while an index does not, so reading the id behind a stored index shows whether that index
// was kept up to date.
class NoteIndexUpkeep : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        // Sets up the selection, which the next lines use. It has to run first, and the ASSERT
        // stops the test if there is still no selection.
        NoteSetsInit();
        ASSERT_NE(NoteSelectionSet, nullptr) << "the selection could not be made";
        NoteSelectionSet->count = 0;
        PlayingNoteSetReplace(nullptr);
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    void TearDown() override {
        // Sets are removed by id rather than through kept pointers. This happens while the track
        // table still exists, because the base teardown comes last.
        for (uint32_t id : madeSets_) NoteSetRemove(id);
        NoteSelectionSet->count = 0;
        PlayingNoteSetReplace(nullptr);
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
        TrackTableFixture::TearDown();
    }

    // A track of n notes starting every 0.1 s, each with a body carrying a fresh id.
    int32_t TrackOfNotes(uint32_t n, bool makeCurrent = false) {
        FixtureTrack table;
        for (uint32_t i = 0; i < n; ++i) {
            FixtureNote note;
            note.start = 0.1f * i;
            // Each note lasts 0.5 s but the next starts 0.1 s later, so neighbours overlap.
            note.end = note.start + 0.5f;
            note.frames = 2;
            table.notes.push_back(note);
        }
        const int32_t t = AddTrack(table, makeCurrent);
        EXPECT_GE(t, 0) << "the fixture track could not be made";
        // The bodies exist only once AddTrack has built the track, so ids are given afterwards.
        // The counter starts at 1 and runs on across tracks, so the notes of two tracks never get
        // equal ids here.
        for (uint32_t i = 0; i < n; ++i) NoteAt(t, i).part.body->id = nextBodyId_++;
        return t;
    }

    // A linked set of the track holding the given indexes.
    NoteSet* SetOf(int32_t track, const std::vector<uint32_t>& indexes) {
        // Asks for eight entries more than needed, so a test can append to the set directly, as
        // the random walk does with a removal mark.
        NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), static_cast<uint32_t>(indexes.size()) + 8, false);
        EXPECT_NE(set, nullptr) << "a set could not be made";
        if (set == nullptr) return nullptr;
        // Remembered by id so TearDown can remove the set even when the test stops early.
        madeSets_.push_back(set->id);
        Fill(set, indexes);
        return set;
    }

    static void Fill(NoteSet* set, const std::vector<uint32_t>& indexes) {
        // Grows the set only when the entries do not fit. A failed ASSERT leaves only this helper,
        // with the set's old entries still in place.
        if (set->capacity < indexes.size()) {
            ASSERT_EQ(NoteSetGrow(set, static_cast<uint32_t>(indexes.size())), 1u);
        }
        std::copy(indexes.begin(), indexes.end(), set->indexes);
        set->count = static_cast<uint32_t>(indexes.size());
    }

    static std::vector<uint32_t> Entries(const NoteSet* set) {
        // Returns the raw entries in order, removal marks included, so checks on it are stricter
        // than those on IdsOf.
        return std::vector<uint32_t>(set->indexes, set->indexes + set->count);
    }

    // Body id of note i of the track.
    static uint32_t BodyId(int32_t track, uint32_t i) {
        const DLNoteList& list = DLTracks[track].noteLists[0];
        // An index past the end yields 0xFFFFFFFE, which differs from kNoBody. A stale index thus
        // shows up as a mismatch instead of passing for a note without a body.
        if (i >= list.count) return kNoBody - 1;  // names no note: never expected
        const DLNoteData* body = list.notes[i].part.body;
        return body == nullptr ? kNoBody : body->id;
    }

    // Sorted body ids of the entries (removal marks left out).
    static std::vector<uint32_t> IdsOf(int32_t track, const uint32_t* entries, uint32_t count) {
        std::vector<uint32_t> ids;
        for (uint32_t k = 0; k < count; ++k) {
            if (entries[k] != kNoteSetCompactMark) ids.push_back(BodyId(track, entries[k]));
        }
        // Sorting makes the comparison independent of entry order. Repeated entries are kept, so
        // losing one of two equal indexes is still noticed.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Inserts n new notes (bodies with fresh ids, starting at `start`) at position p of the track's list.
    uint32_t InsertNotes(int32_t track, uint32_t p, uint32_t n, float start) {
        EXPECT_EQ(DLAddNotes(static_cast<uint32_t>(track), 0, n), 1u) << "room for new notes could not be made";
        DLNoteList& list = DLTracks[track].noteLists[0];
        // Moves the records from p on up by n. With 8 notes, p = 4 and n = 3, the four records 4
        // to 7 go to 7 to 10. The ranges may overlap, hence memmove; the count is still the old
        // one here, as DLAddNotes only makes room.
        std::memmove(static_cast<void*>(list.notes + p + n), list.notes + p, sizeof(DLNote) * (list.count - p));
        for (uint32_t k = 0; k < n; ++k) {
            DLNote& note = list.notes[p + k];
            // The slot may still hold the bytes of a record that was moved up, including its body
            // pointer. That body now belongs to the moved record, so the slot is overwritten
            // without freeing anything.
            std::memset(static_cast<void*>(&note), 0, sizeof(DLNote));
            DLNoteInit(&note, 1);
            note.start = note.placementStart = note.sortedStart = start;
            note.end = note.placementEnd = note.sortedEnd = start + 0.5f;
            BodyPtr body = MakeBody(2, {1});
            body->id = nextBodyId_;
            // The record takes over the body from the smart pointer, which would otherwise free it
            // at the end of this loop pass.
            note.part.body = body.release();
        }
        list.count += n;
        // The records are in place and counted before the stored indexes follow. Indexes at or
        // above p go up by n and lower ones stay.
        NoteIndexesShift(track, p, static_cast<int32_t>(n));
        const uint32_t first = nextBodyId_;
        nextBodyId_ += n;
        return first;
    }

    std::vector<uint32_t> madeSets_;
    uint32_t nextBodyId_ = 1;
};

// What every stored index should name: the body ids behind each holder, taken before a step.
struct StoredIds {
    // The ids of the playing preview copy come last, after those of the checked sets. The random
    // walk relies on this order when it works out which track an entry belongs to.
    std::vector<std::vector<uint32_t>> sets;  // per checked set, sorted ids
    std::vector<uint32_t> group;              // sorted ids of the group's note members
    uint32_t current = kNoBody;
    uint32_t second = kNoBody;
};

}  // namespace

TEST_F(NoteIndexUpkeep, ShiftTableOfOneSet) {
    const int32_t t = TrackOfNotes(12, true);
    NoteSet* set = SetOf(t, {});
    const struct {
        // With a negative delta, the position is the first index after the removed notes. In the
        // first row 7 and -2 remove 5 and 6: 3 stays, 7 becomes 5, 9 becomes 7, and the gaps in
        // the set close up while the mark keeps its place in the order. With a positive delta,
        // entries at or above the position move up, so 4 becomes 6 in the second row.
        std::vector<uint32_t> before;
        int32_t position;
        int32_t delta;
        std::vector<uint32_t> after;
    } rows[] = {
        {{3, 5, 6, 7, kNoteSetCompactMark, 9}, 7, -2, {3, 5, kNoteSetCompactMark, 7}},  // notes 5, 6 removed
        {{1, 4, 8}, 4, 2, {1, 6, 10}},                                                  // 2 inserted at 4
        {{kNoteSetCompactMark, 0}, 0, 3, {kNoteSetCompactMark, 3}},                     // the mark never moves
        {{0, 1, 2}, 1, -1, {0, 1}},                                                     // note 0 removed
        {{2, 9, 4}, 11, -1, {2, 9, 4}},                                                 // the last note removed
        {{}, 3, -1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "position " << row.position << ", delta " << row.delta);
        Fill(set, row.before);
        EXPECT_EQ(NoteSetShiftIndexes(set, static_cast<uint32_t>(t), row.position, row.delta), t)
            << "the set's track should be returned";
        EXPECT_EQ(Entries(set), row.after) << "the set was shifted wrongly";
    }

    const int32_t other = TrackOfNotes(4);
    Fill(set, {1, 4, 8});
    // The set's own track comes back even though the shift was for another one. The return value
    // therefore does not tell whether anything changed.
    EXPECT_EQ(NoteSetShiftIndexes(set, static_cast<uint32_t>(other), 0, 5), t);
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{1, 4, 8})) << "a set of another track was shifted";
    // A null set is accepted and answered with -1, which is no track index.
    EXPECT_EQ(NoteSetShiftIndexes(nullptr, 0, 0, 1), -1);

    Fill(set, {1, 4, 8, kNoteSetCompactMark});
    // The values are traded where they stand: the entry that was 4 becomes 8 and the other way
    // round, so the order of the set follows the notes.
    EXPECT_EQ(NoteSetSwapIndexes(set, static_cast<uint32_t>(t), 4, 8), t);
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{1, 8, 4, kNoteSetCompactMark}));
    // Indexed by the old position and giving the new one: entry 0 becomes 2, 1 becomes 0 and 2
    // becomes 1. The table has 9 entries, so 11 lies past it and is left as it is.
    const uint32_t table[] = {2, 0, 1, 3, 4, 5, 6, 7, 8};
    Fill(set, {0, 1, 2, 8, 11, kNoteSetCompactMark});
    EXPECT_EQ(NoteSetApplyIndexMap(set, static_cast<uint32_t>(t), table, 9), t);
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{2, 0, 1, 8, 11, kNoteSetCompactMark}))
        << "entries past the table and marks must stay";
}

TEST_F(NoteIndexUpkeep, DeletingANoteShiftsTheSelection) {
    const int32_t t = TrackOfNotes(10, true);
    Fill(NoteSelectionSet, {0, 2, 4, 5, 6, 9});
    CurrentNoteIndex = 7;
    SecondNoteIndex = 3;
    // Taken before the deletion, because afterwards index 7 names another note.
    const uint32_t idOf7 = BodyId(t, 7);
    // Track -1 stands for the current track, which is t here.
    DeleteNote(5, -1, 0x7FFFFFFF, 0, true);
    EXPECT_EQ(DLTracks[t].noteLists[0].count, 9u) << "the record should be removed";
    // The 5 in the result is the former 6, and the 8 is the former 9. The deleted note's own entry
    // is gone.
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 2, 4, 5, 8}))
        << "entry 5 should disappear, later ones move down, earlier ones stay";
    EXPECT_EQ(CurrentNoteIndex, 6);
    EXPECT_EQ(BodyId(t, 6), idOf7) << "the current note should still be the same note";
    // Note 3 lies below the deleted note 5, so its index does not move.
    EXPECT_EQ(SecondNoteIndex, 3);
    EXPECT_TRUE(SelectionChanged) << "a shift should mark the selection changed";
}

TEST_F(NoteIndexUpkeep, DeletingTheLastNoteClearsTheCurrentNote) {
    const int32_t t = TrackOfNotes(3, true);
    CurrentNoteIndex = 2;
    SecondNoteIndex = 0;
    DeleteNote(2, t, 0x7FFFFFFF, 0, true);
    // No note follows the deleted one, so there is nothing for the index to slide onto and it
    // becomes -1, meaning no current note.
    EXPECT_EQ(CurrentNoteIndex, -1) << "the current note was the deleted last note";
    EXPECT_EQ(SecondNoteIndex, 0);
    // The second note is note 0, so this call deletes it. The next call removes the former note 1,
    // which has moved down to index 0 and is the last one left.
    DeleteNote(0, t, 0x7FFFFFFF, 0, true);
    DeleteNote(0, t, 0x7FFFFFFF, 0, true);
    EXPECT_EQ(DLTracks[t].noteLists[0].count, 0u);
    EXPECT_EQ(DLTracks[t].noteLists[0].notes, nullptr) << "the array should be freed with the last note";
    EXPECT_EQ(SecondNoteIndex, -1);
    DeleteNote(0, t, 0x7FFFFFFF, 0, true);  // nothing left: ignored
    DeleteNote(0, 40, 0x7FFFFFFF, 0, true);  // no such track: ignored
}

TEST_F(NoteIndexUpkeep, KeepingTheRecordOnlyDropsTheBody) {
    const int32_t t = TrackOfNotes(4, true);
    Fill(NoteSelectionSet, {1, 2, 3});
    // With removeRecord false the body is freed but the record stays in the array.
    DeleteNote(1, t, 0x7FFFFFFF, 0, false);
    EXPECT_EQ(DLTracks[t].noteLists[0].count, 4u) << "the record should stay";
    EXPECT_EQ(NoteAt(t, 1).part.body, nullptr) << "the body should be freed";
    // Entry 1 is dropped, 2 becomes 1 and 3 becomes 2, although the list still has four records.
    // The stored indexes already describe the list without note 1, so for now they run one behind
    // the records.
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1, 2})) << "the indexes still shift";

    const uint32_t idOf2 = BodyId(t, 2);
    // A plain copy of the record, sharing its body pointer. This is how a note is moved: the copy
    // takes the body along and the old record is then deleted without freeing it.
    DLNote moved = NoteAt(t, 2);
    DeleteNote(2, t, 0x7FFFFFFF, kDeleteNoteMoveOnly, true);
    EXPECT_EQ(DLTracks[t].noteLists[0].count, 3u) << "a moved note's record should go";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1, 2})) << "a move leaves the indexes alone";
    ASSERT_NE(moved.part.body, nullptr);
    EXPECT_EQ(moved.part.body->id, idOf2) << "a move must not free the body";
    // After the move the copy is the only holder of the body, so the test has to free it.
    DLFreeNoteData(&moved, -1);
}

TEST_F(NoteIndexUpkeep, InsertingMovesLaterIndexes) {
    const int32_t t = TrackOfNotes(8, true);
    Fill(NoteSelectionSet, {1, 4, 7});
    CurrentNoteIndex = 4;
    SecondNoteIndex = 3;
    // The start of 0.35 s lies between note 3 at 0.3 and note 4 at 0.4, so the list stays in time
    // order. An index equal to the insert position moves too: 4 becomes 7 and 7 becomes 10, while
    // 1 and 3 stay.
    InsertNotes(t, 4, 3, 0.35f);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1, 7, 10}));
    EXPECT_EQ(CurrentNoteIndex, 7);
    EXPECT_EQ(SecondNoteIndex, 3);
}

TEST_F(NoteIndexUpkeep, SwappingTradesTwoIndexesEverywhere) {
    const int32_t t = TrackOfNotes(6, true);
    Fill(NoteSelectionSet, {1, 2, 4});
    NoteSet* copy = NoteSetClone(NoteSelectionSet);
    ASSERT_NE(copy, nullptr);
    // Index updates apply only to sets of the edited track, so the clone is tied to track t
    // explicitly and does not depend on what the selection holds in these fields.
    copy->track = static_cast<int16_t>(t);
    copy->fepId = 0x7FFFFFFF;
    // Hands the clone over. The test does not free it; TearDown replaces it with null.
    PlayingNoteSetReplace(copy);
    CurrentNoteIndex = 2;
    SecondNoteIndex = 4;
    // Only the stored indexes are swapped, not the records, so the checks below compare index
    // numbers and not body ids.
    NoteSwapIndexes(t, 2, 4);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1, 4, 2}));
    EXPECT_EQ(Entries(PlayingNoteSet), (std::vector<uint32_t>{1, 4, 2})) << "the preview copy was not swapped";
    EXPECT_EQ(CurrentNoteIndex, 4);
    EXPECT_EQ(SecondNoteIndex, 2);
}

TEST_F(NoteIndexUpkeep, RandomEditsKeepEveryIndexOnItsNote) {
    // The fixed seed lets a failing step be reached again by running the test once more.
    std::mt19937 random(20261214);
    const int32_t a = TrackOfNotes(60, true);
    const int32_t b = TrackOfNotes(40);
    // The argument must not be 0, because it is used as a divisor. The walk ensures this by never
    // letting a list run empty.
    auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    auto randomIndexes = [&](int32_t t, uint32_t n) {
        std::vector<uint32_t> indexes;
        // Picks may repeat, so the holders can name one note twice. Upkeep has to treat both
        // entries alike.
        for (uint32_t k = 0; k < n; ++k) indexes.push_back(pick(DLTracks[t].noteLists[0].count));
        return indexes;
    };

    Fill(NoteSelectionSet, randomIndexes(a, 12));
    NoteSet* setA = SetOf(a, randomIndexes(a, 15));
    // Uses the spare room SetOf asked for. The mark names no note and must pass through every edit
    // without being taken for an index.
    setA->indexes[setA->count++] = kNoteSetCompactMark;
    NoteSet* setB = SetOf(b, randomIndexes(b, 10));
    // Cloned after the mark was added, so the preview copy carries one as well.
    NoteSet* playing = NoteSetClone(setA);
    ASSERT_NE(playing, nullptr);
    PlayingNoteSetReplace(playing);

    // A group of track a with a nested-group member that must never change.
    auto* group = new NoteGroupNode{};
    group->id = 1;
    group->memberCount = 9;
    group->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * group->memberCount));
    for (uint32_t k = 0; k < 8; ++k) group->members[k] = pick(60);
    // A reference to group 7, not to note 7. Its number must not be shifted, swapped or looked up
    // as a note index.
    group->members[8] = kGroupMemberIsGroup | 7;
    DLTracks[a].groupHead = group;

    CurrentNoteIndex = static_cast<int32_t>(pick(60));
    SecondNoteIndex = static_cast<int32_t>(pick(60));

    const std::vector<const NoteSet*> checked = {NoteSelectionSet, setA, setB};
    auto trackOf = [&](const NoteSet* set) { return set == setB ? b : a; };
    // Reads the body ids behind all holders as they stand now. Called before and after each step,
    // it turns "every index still names its note" into a plain comparison.
    auto take = [&]() {
        StoredIds ids;
        for (const NoteSet* set : checked) ids.sets.push_back(IdsOf(trackOf(set), set->indexes, set->count));
        ids.sets.push_back(IdsOf(a, PlayingNoteSet->indexes, PlayingNoteSet->count));
        std::vector<uint32_t> groupNotes;  // note members only: removals close gaps, references stay
        for (uint32_t k = 0; k < group->memberCount; ++k) {
            if ((group->members[k] & kGroupMemberIsGroup) == 0) groupNotes.push_back(group->members[k]);
        }
        ids.group = IdsOf(a, groupNotes.data(), static_cast<uint32_t>(groupNotes.size()));
        ids.current = CurrentNoteIndex < 0 ? kNoBody : BodyId(a, static_cast<uint32_t>(CurrentNoteIndex));
        ids.second = SecondNoteIndex < 0 ? kNoBody : BodyId(a, static_cast<uint32_t>(SecondNoteIndex));
        return ids;
    };
    auto drop = [](std::vector<uint32_t>& ids, uint32_t id) {
        // Erases every occurrence, since a holder may list the deleted note more than once.
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    };

    for (int step = 0; step < 400; ++step) {
        // About one step in four edits track b. The selection, the group and the current note
        // belong to a and must not react to those steps.
        const int32_t t = pick(4) == 0 ? b : a;
        const uint32_t count = DLTracks[t].noteLists[0].count;
        StoredIds expected = take();
        // Lists shorter than 20 only receive insertions. A deletion thus never leaves fewer than
        // 19 notes, and picking from the count below never divides by zero.
        const uint32_t kind = count < 20 ? 0 : pick(5);
        SCOPED_TRACE(testing::Message() << "step " << step << ", kind " << kind << ", track " << t);
        bool currentLost = false;
        bool secondLost = false;
        if (kind == 0) {
            InsertNotes(t, pick(count + 1), 1 + pick(4), 0.05f * pick(80));
        } else if (kind == 1) {
            const uint32_t i = pick(count);
            const uint32_t id = BodyId(t, i);
            for (size_t s = 0; s < expected.sets.size(); ++s) {
                // The entry past the checked sets is the preview copy, which belongs to track a.
                const bool onTrack = (s < checked.size() ? trackOf(checked[s]) : a) == t;
                if (onTrack) drop(expected.sets[s], id);
            }
            if (t == a) {
                drop(expected.group, id);
                // Compared by id before the deletion, because afterwards the index may already
                // name the neighbour.
                currentLost = expected.current == id;
                secondLost = expected.second == id;
            }
            DeleteNote(i, t, 0x7FFFFFFF, 0, true);
        } else if (kind == 2) {
            DLNoteList& list = DLTracks[t].noteLists[0];
            for (int k = 0; k < 6; ++k) list.notes[pick(count)].placementStart = 0.05f * pick(80);
            // New placement starts put the notes out of order and the sort moves the records.
            // Nothing is dropped from the expected ids, as sorting may renumber notes but not
            // remove any.
            DLSortNotes(0, t, 0, pick(3) == 0 ? pick(count) : 0, 0, pick(2) == 0);
        } else if (kind == 3) {
            const uint32_t i = pick(count);
            const uint32_t j = pick(count);
            DLNoteList& list = DLTracks[t].noteLists[0];
            // Swapping whole records takes the bodies along, and the stored indexes must then
            // follow in the next line. Both picks may be equal, in which case neither call may
            // change anything.
            std::swap(list.notes[i], list.notes[j]);
            NoteSwapIndexes(t, i, j);
        } else {
            DLNoteList& list = DLTracks[t].noteLists[0];
            for (int k = 0; k < 4; ++k) list.notes[pick(count)].placementStart = 0.05f * pick(80);
            // Called on the array directly, but with the track given, so stored indexes have to
            // follow here too. A failure ends the test, since later steps would start from an
            // unknown order.
            ASSERT_EQ(DLSortNoteArray(list.notes, count, t), 1) << "the note array sort failed";
        }

        const StoredIds now = take();
        for (size_t s = 0; s < expected.sets.size(); ++s) {
            EXPECT_EQ(now.sets[s], expected.sets[s]) << "set " << s << " no longer names the same notes";
        }
        EXPECT_EQ(now.group, expected.group) << "the group's members no longer name the same notes";
        // After the current note itself is deleted, the walk does not say which note should take
        // its place, so the check is skipped.
        if (!currentLost) {
            EXPECT_EQ(now.current, expected.current) << "the current note changed";
        }
        if (!secondLost) {
            EXPECT_EQ(now.second, expected.second) << "the second note changed";
        }
        // A lost index is picked anew at random. Left at -1, it would give the following steps
        // nothing to check.
        if (currentLost || CurrentNoteIndex < 0) CurrentNoteIndex = static_cast<int32_t>(pick(DLTracks[a].noteLists[0].count));
        if (secondLost || SecondNoteIndex < 0) SecondNoteIndex = static_cast<int32_t>(pick(DLTracks[a].noteLists[0].count));
        // Keep the holders from emptying out over the walk.
        if (NoteSelectionSet->count < 4) Fill(NoteSelectionSet, randomIndexes(a, 12));
        if (setB->count < 4) Fill(setB, randomIndexes(b, 10));
        // Stops at the first bad step, whose number is in the trace. Later steps would only repeat
        // the same mismatch.
        if (HasFailure()) break;
    }
    EXPECT_FALSE(EditsInProgress) << "the bulk-edit flag should be restored after sorting";
}

TEST_F(NoteIndexUpkeep, RemapOfASpanAndOfTheWholeList) {
    const int32_t t = TrackOfNotes(7, true);
    Fill(NoteSelectionSet, {2, 3, 4, 6, kNoteSetCompactMark});
    CurrentNoteIndex = 4;
    SecondNoteIndex = 6;
    // Read the other way round from the table of NoteSetApplyIndexMap: the slot is the new place
    // and the value the old one, both counted from the start of the span at 2. Entry 2 thus
    // becomes 3, 3 becomes 4 and 4 becomes 2, while 6 lies outside the span 2 to 4.
    const uint32_t span[] = {2, 0, 1};  // new 2 <- old 4, new 3 <- old 2, new 4 <- old 3
    NoteIndexesRemap(t, span, 2, 5);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3, 4, 2, 6, kNoteSetCompactMark}));
    EXPECT_EQ(CurrentNoteIndex, 2);
    EXPECT_EQ(SecondNoteIndex, 6) << "an index outside the span keeps its note";

    // The span would end at 9 but the list has 7 notes, so the whole call is ignored and not cut
    // to fit. The table has only three entries, fewer than that span would need.
    NoteIndexesRemap(t, span, 5, 9);  // past the list: nothing
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3, 4, 2, 6, kNoteSetCompactMark}));

    const uint32_t whole[] = {6, 5, 4, 3, 2, 1, 0};  // the list reversed
    // With -1 for both bounds the table covers the whole list. Old index i goes to 6 - i, so 3
    // stays, 4 becomes 2, 2 becomes 4 and 6 becomes 0.
    NoteIndexesRemap(t, whole, -1, -1);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3, 2, 4, 0, kNoteSetCompactMark}));
    EXPECT_EQ(CurrentNoteIndex, 4);
    EXPECT_EQ(SecondNoteIndex, 0);

    // This track has the same number of notes but is not made current, so the table would fit and
    // only the track number can keep the selection and the current note unchanged.
    const int32_t other = TrackOfNotes(7);
    NoteIndexesRemap(other, whole, -1, -1);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3, 2, 4, 0, kNoteSetCompactMark}))
        << "a reorder of another track must not touch the current track's selection";
    EXPECT_EQ(CurrentNoteIndex, 4);
}
