// Note-set ids and the chain: the selection heads it as set 0, the selected range (set 1) stays
// unlinked, new ids step over live ones and over the failure id, and the selection cannot be removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/notes/note_set.h"
#include "note_set_fixture.h"

using NoteSetIds = NoteSetFixture;

// The fixture's SetUp has run NoteSetsInit, which makes both sets, so the ids 0 and 1 here depend
// on the selection being made before the range set.
TEST_F(NoteSetIds, SelectionIsSetZeroAtTheHeadAndTheRangeSetIsUnlinked) {
    ASSERT_NE(NoteSelectionSet, nullptr) << "the selection was not made";
    ASSERT_NE(NoteRangeSet, nullptr) << "the selected-range set was not made";
    EXPECT_EQ(NoteSelectionSet->id, 0u) << "the selection, made first, does not carry id 0";
    EXPECT_EQ(NoteSelectionSet->keep, 1) << "the selection is not kept";
    // track holds a marker here and not a table index, so code must resolve it before using it to
    // index the tracks.
    EXPECT_EQ(NoteSelectionSet->track, kNoteSetFollowsCurrent) << "the selection does not follow the current track";
    EXPECT_EQ(NoteSetFind(0), NoteSelectionSet) << "id 0 does not find the selection";
    EXPECT_EQ(NoteRangeSet->id, 1u) << "the selected-range set does not carry id 1";
    EXPECT_EQ(NoteRangeSet->capacity, 1u) << "the selected-range set was not made with one slot";
    // NoteSetFind searches the chain, and the range set is not on it. It has to be reached through
    // NoteRangeSet, although it carries an id of its own.
    EXPECT_EQ(NoteSetFind(1), nullptr) << "an id lookup found the unlinked selected-range set";

    // A capacity of 0 asks for the default size, not for a set without slots.
    NoteSet* appended = NoteSetAppendNew(kNoteSetFollowsCurrent, 0, false);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->capacity, kNoteSetGrowth) << "a set made with capacity 0 did not get 1024 slots";
    EXPECT_EQ(appended->fepId, 0u) << "a set following the current track names a Fep";
    // -1 marks a time range that is not set, while the frequency range of a new set starts at 0.
    // The two defaults differ, and code that tests for an unset range must know which one it
    // reads.
    EXPECT_EQ(appended->start, -1.0f) << "a new set's time range is set";
    EXPECT_EQ(appended->lowerFrequency, 0.0f) << "a new set's frequency range is not 0";
    EXPECT_NE(appended, NoteSelectionSet) << "an appended set replaced the head";
    EXPECT_EQ(NoteSetFind(appended->id), appended) << "an appended set cannot be found by its id";
}

TEST_F(NoteSetIds, NewIdsStepOverLiveSetsAndTheFailureId) {
    NoteSet* first = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, false);
    NoteSet* second = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->id, first->id + 1) << "consecutive sets did not take consecutive ids";

    // Winding the counter back makes the next two candidates ids that are in use. With live ids 5
    // and 6 and the counter at 5, the new set must get 7 and leave the counter at 8.
    NoteSetIdCounter = first->id;
    NoteSet* third = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->id, second->id + 1) << "a new set did not step over the ids of live sets";
    EXPECT_EQ(NoteSetIdCounter, third->id + 1) << "the counter did not move past the id taken";

    // This puts the counter on the value that callers read as failure. A set that took it would be
    // alive but look like a failed call, and going on from there must not hand out 0 either, since
    // the selection holds it.
    NoteSetIdCounter = kNoteSetNoId;
    NoteSet* wrapped = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, false);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_NE(wrapped->id, kNoteSetNoId) << "a set took the id that means failure";
    EXPECT_NE(wrapped->id, 0u) << "a set took the selection's id";
    EXPECT_EQ(NoteSetFind(wrapped->id), wrapped) << "the set made at the counter's end cannot be found";
    EXPECT_EQ(NoteSetFind(kNoteSetNoId), nullptr) << "the failure id found a set";
    EXPECT_EQ(NoteSetRemove(wrapped->id), 1u) << "the set made at the counter's end cannot be removed";
}

TEST_F(NoteSetIds, RemovalRefusesTheSelectionAndUnknownIds) {
    NoteSet* a = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, false);
    NoteSet* b = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, true);
    NoteSet* c = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, false);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // The ids are copied while the sets exist. After a removal or a sweep the pointers must not be
    // read, so the later lookups go by id.
    const uint32_t idA = a->id;
    const uint32_t idB = b->id;
    const uint32_t idC = c->id;

    // NoteSetRemove returns 0 when nothing was removed and 1 when a set went, so refusing the head
    // looks the same to the caller as an unknown id.
    EXPECT_EQ(NoteSetRemove(0), 0u) << "removing id 0 reported success";
    EXPECT_EQ(NoteSetFind(0), NoteSelectionSet) << "removing id 0 took the selection away";
    EXPECT_EQ(NoteSetRemove(1), 0u) << "removing the unlinked id 1 reported success";
    EXPECT_EQ(NoteSetRemove(kNoteSetNoId), 0u) << "removing the failure id reported success";

    // The middle set was made with keep true and is removed all the same: keep protects a set from
    // the sweep, not from being removed by id.
    EXPECT_EQ(NoteSetRemove(idB), 1u) << "a set in the middle of the chain was not removed";
    EXPECT_EQ(NoteSetFind(idB), nullptr) << "a removed set is still found";
    EXPECT_EQ(NoteSetFind(idA), a) << "removing a set lost the set before it";
    EXPECT_EQ(NoteSetFind(idC), c) << "removing a set lost the set after it";
    EXPECT_EQ(NoteSetRemove(idB), 0u) << "removing a set twice reported success";

    // The chain is now head, a, c, kept. The two temporary sets stand side by side, so a sweep
    // that skipped the set after a removed one would leave c behind.
    NoteSet* kept = NoteSetAppendNew(kNoteSetFollowsCurrent, 1, true);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(NoteSetsSweepTemporary()) << "sweeping reported no temporary set";
    EXPECT_EQ(NoteSetFind(idA), nullptr) << "a temporary set outlived the sweep";
    EXPECT_EQ(NoteSetFind(idC), nullptr) << "the last temporary set outlived the sweep";
    EXPECT_EQ(NoteSetFind(kept->id), kept) << "the sweep freed a kept set";
    EXPECT_EQ(NoteSelectionSet->next, kept) << "the chain after the sweep is not head, kept set";
    // The result says whether the sweep removed a set, so with only the head and a kept set left
    // it must be false.
    EXPECT_FALSE(NoteSetsSweepTemporary()) << "a second sweep found temporary sets";
}

TEST_F(NoteSetIds, GrowRefusesToShrinkAndClearKeepsOneSlot) {
    NoteSet* set = SetOf(0, {4, 5, 6});
    ASSERT_NE(set, nullptr);
    // The capacity is read back from the set, so the refusal and the growth below are tested
    // relative to the size it really has.
    const uint32_t capacity = set->capacity;
    EXPECT_EQ(NoteSetGrow(set, capacity - 1), 0u) << "growing to a smaller capacity reported success";
    EXPECT_EQ(set->capacity, capacity) << "a refused growth changed the capacity";
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{4, 5, 6})) << "a refused growth changed the entries";
    EXPECT_EQ(NoteSetGrow(nullptr, 10), 0u) << "growing no set reported success";
    ASSERT_EQ(NoteSetGrow(set, capacity + 100), 1u) << "growing a set failed";
    // Growing may move the array, so the entries are read again through the set. An indexes
    // pointer saved before the call could be stale.
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{4, 5, 6})) << "growing a set lost its entries";

    // The range is filled in to show that clearing empties only the entries. Compaction behaves
    // differently: when it leaves a set empty it resets the ranges to -1, as
    // CompactAndSortKeepEveryLiveEntry checks.
    set->start = 1.0f;
    set->end = 2.0f;
    EXPECT_EQ(NoteSetClear(set->id), 1u) << "clearing a set left it without an array";
    EXPECT_EQ(set->count, 0u) << "clearing a set left entries";
    // One slot remains so that the set still owns an array after being cleared. More entries need
    // a growth first.
    EXPECT_EQ(set->capacity, 1u) << "clearing a set did not shrink it to one slot";
    EXPECT_EQ(set->start, 1.0f) << "clearing a set changed its time range";
    EXPECT_EQ(NoteSetClear(kNoteSetNoId), 0u) << "clearing an unknown id reported an array";
}

TEST_F(NoteSetIds, CompactAndSortKeepEveryLiveEntry) {
    // Marked entries stand between live ones, so closing the gaps takes the count from 5 to 3. The
    // result 9, 3, 7 also shows that compaction does not sort.
    NoteSet* set = SetOf(0, {9, kNoteSetCompactMark, 3, kNoteSetCompactMark, 7});
    ASSERT_NE(set, nullptr);
    set->start = 0.5f;
    NoteSetCompact(set);
    EXPECT_EQ(Entries(set), (std::vector<uint32_t>{9, 3, 7})) << "compaction lost order or live entries";
    EXPECT_EQ(set->start, 0.5f) << "compacting a set that keeps entries cleared its range";

    // With nothing but a mark the set ends up empty, which is the one case where compaction
    // touches the time and frequency ranges.
    NoteSet* marked = SetOf(0, {kNoteSetCompactMark});
    ASSERT_NE(marked, nullptr);
    marked->start = marked->end = marked->lowerFrequency = marked->upperFrequency = 2.0f;
    NoteSetCompact(marked);
    EXPECT_EQ(marked->count, 0u);
    EXPECT_EQ(marked->start, -1.0f) << "an emptied set kept its start";
    EXPECT_EQ(marked->upperFrequency, -1.0f) << "an emptied set kept its frequency range";

    // A quicksort on a reversed, repetitive list of 3000 entries against std::sort.
    std::vector<uint32_t> values;
    // The values run 90, 89, down to 0, then from 96 down again, so each value occurs 30 or 31
    // times. Descending runs and many equal keys are hard input for a quicksort with a stack of
    // fixed size.
    for (uint32_t i = 0; i < 3000; ++i) values.push_back((3000 - i) % 97);
    NoteSet* large = SetOf(0, values);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(NoteSetSortIndexes(large), 1u) << "sorting 3000 entries reported a stack overflow";
    // The reference is sorted only after SetOf has copied the values, otherwise the set would
    // receive a list already in order.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(Entries(large), values) << "the index sort did not give the ascending entries";
}
