// Copying one note set into another: plain and exact-fit copies, the union that keeps one copy of a
// shared index and widens the ranges, emptying with no source, and a destination that cannot grow,
// which must come back untouched instead of being written past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/notes/note_set.h"
#include "note_set_fixture.h"

using NoteSetAssignment = NoteSetFixture;

// One destination goes through a plain copy and then an emptying, with a self-copy of the source
// in between; an empty slot is then tried without and with a source.
TEST_F(NoteSetAssignment, CopyReplacesEntriesAndRanges) {
    NoteSet* source = SetOf(0, {3, 1, 4});
    NoteSet* destination = SetOf(0, {9});
    ASSERT_TRUE(source != nullptr && destination != nullptr);
    source->start = 1.0f;
    source->end = 2.0f;
    source->lowerFrequency = 100.0f;
    source->upperFrequency = 200.0f;
    const uint32_t destinationId = destination->id;

    // NoteSetAssign takes the address of the pointer and may store a new set there, so a separate
    // slot lets the test see whether the held record was kept.
    NoteSet* slot = destination;
    ASSERT_EQ(NoteSetAssign(&slot, source, true, false), 1u) << "a plain copy failed";
    EXPECT_EQ(slot, destination) << "a copy into a held set replaced the record";
    EXPECT_EQ(Entries(destination), (std::vector<uint32_t>{3, 1, 4})) << "a copy did not take the source's entries";
    EXPECT_EQ(destination->capacity, 3u) << "an exact-fit copy did not size the array to the count";
    EXPECT_EQ(destination->start, 1.0f);
    EXPECT_EQ(destination->end, 2.0f);
    EXPECT_EQ(destination->lowerFrequency, 100.0f) << "a copy did not take the frequency range";
    EXPECT_EQ(destination->upperFrequency, 200.0f);
    EXPECT_EQ(destination->id, destinationId) << "a copy changed the destination's id";

    // Source and destination are the same record here, so a copy that cleared the destination
    // first would lose the entries it still had to read.
    slot = source;
    EXPECT_EQ(NoteSetAssign(&slot, source, false, false), 1u) << "copying a set onto itself failed";
    EXPECT_EQ(Entries(source), (std::vector<uint32_t>{3, 1, 4})) << "copying a set onto itself changed it";

    // With no source the held set is emptied but stays in place, and its range fields go back to
    // -1, the value for no range.
    slot = destination;
    ASSERT_EQ(NoteSetAssign(&slot, nullptr, false, false), 1u);
    EXPECT_EQ(destination->count, 0u) << "assigning no source left entries";
    EXPECT_EQ(destination->start, -1.0f) << "assigning no source kept the time range";
    EXPECT_EQ(destination->upperFrequency, -1.0f) << "assigning no source kept the frequency range";

    // A null slot has two outcomes: without a source it stays null, and with one it receives a
    // newly made set.
    NoteSet* empty = nullptr;
    EXPECT_EQ(NoteSetAssign(&empty, nullptr, false, false), 1u);
    EXPECT_EQ(empty, nullptr) << "assigning no source into an empty slot made a set";

    ASSERT_EQ(NoteSetAssign(&empty, source, false, false), 1u) << "copying into an empty slot failed";
    ASSERT_NE(empty, nullptr) << "copying into an empty slot made no set";
    EXPECT_EQ(Entries(empty), (std::vector<uint32_t>{3, 1, 4})) << "the new set lacks the source's entries";
    EXPECT_EQ(empty->track, source->track) << "the new set does not name the source's track";
    EXPECT_EQ(empty->fepId, source->fepId) << "the new set does not name the source's Fep";
    EXPECT_EQ(empty->keep, 0) << "the new unlinked set is kept";
    // Looking up the new set's id must not lead back to it, since a set made this way stays
    // outside the chain and belongs to the caller, who frees it below.
    EXPECT_EQ(NoteSetFind(empty->id) == empty, false) << "the new set was linked into the chain";
    NoteSetFree(empty);
}

TEST_F(NoteSetAssignment, UnionKeepsOneCopyOfSharedIndexes) {
    // Only index 2 is shared. The held 1, 2 keep their places and 5 and 8 follow in source order,
    // so the result is 1, 2, 5, 8 and is not sorted by the union.
    NoteSet* source = SetOf(0, {5, 2, 8});
    NoteSet* destination = SetOf(0, {1, 2});
    ASSERT_TRUE(source != nullptr && destination != nullptr);
    source->start = 0.5f;
    source->end = 3.0f;
    source->lowerFrequency = 50.0f;
    source->upperFrequency = 150.0f;
    // The time ranges overlap with each reaching further on one side, 0.5 to 3.0 against 1.0 to
    // 4.0, so the union must take one bound from each set. The source's frequency range encloses
    // the destination's, so both of those bounds come from the source.
    destination->start = 1.0f;
    destination->end = 4.0f;
    destination->lowerFrequency = 80.0f;
    destination->upperFrequency = 120.0f;

    NoteSet* slot = destination;
    ASSERT_EQ(NoteSetAssign(&slot, source, false, true), 1u) << "a union failed";
    EXPECT_EQ(Entries(destination), (std::vector<uint32_t>{1, 2, 5, 8}))
        << "the union did not append exactly the indexes it lacked";
    EXPECT_EQ(destination->start, 0.5f) << "the union did not take the earlier start";
    EXPECT_EQ(destination->end, 4.0f) << "the union did not keep the later end";
    EXPECT_EQ(destination->lowerFrequency, 50.0f) << "the union did not take the lower bound";
    EXPECT_EQ(destination->upperFrequency, 150.0f) << "the union did not take the upper bound";

    // Every source index is already present now, so this pass adds no entries and shows only how
    // the exact-fit flag sizes the array.
    ASSERT_EQ(NoteSetAssign(&slot, source, true, true), 1u) << "a second union failed";
    EXPECT_EQ(Entries(destination), (std::vector<uint32_t>{1, 2, 5, 8})) << "a repeated union added duplicates";
    // Sized before the shared indexes are known: the three source entries plus the four held.
    EXPECT_EQ(destination->capacity, 7u) << "an exact-fit union did not size the array for both sets";
}

TEST_F(NoteSetAssignment, DestinationThatCannotGrowIsLeftAsItWas) {
    NoteSet* destination = SetOf(0, {7, 8, 9});
    ASSERT_NE(destination, nullptr);
    ASSERT_EQ(NoteSetAssign(&destination, destination, true, false), 1u);
    // Shrink to exactly the three entries, so any copy past them would land outside the array.
    NoteSet* exact = nullptr;
    ASSERT_EQ(NoteSetAssign(&exact, destination, true, false), 1u);
    ASSERT_EQ(exact->capacity, 3u);
    // This range lies strictly inside the 0 to 10 of the source below, so a union that widened it
    // before failing would show up in the last checks.
    exact->start = 1.0f;
    exact->end = 2.0f;

    // A source whose union with the destination holds more entries than a set can count: the array
    // cannot be made, whatever the memory.
    uint32_t sourceEntries[4] = {1, 2, 3, 4};
    // This record lives on the stack and borrows the local array, so it must not be passed to
    // NoteSetFree.
    NoteSet huge{};
    huge.indexes = sourceEntries;
    // Adding the three held entries to this count wraps to 2 in 32 bits, which would seem to fit a
    // capacity of 3. Only four entries really exist, so the union has to be refused before the
    // source is read to its stated count.
    huge.count = 0xFFFFFFFFu;
    huge.capacity = 0xFFFFFFFFu;
    huge.start = 0.0f;
    huge.end = 10.0f;

    NoteSet* slot = exact;
    EXPECT_EQ(NoteSetAssign(&slot, &huge, false, true), 0u) << "a union that cannot fit reported success";
    EXPECT_EQ(slot, exact) << "a failed union replaced the destination";
    EXPECT_EQ(Entries(exact), (std::vector<uint32_t>{7, 8, 9})) << "a failed union changed the entries";
    EXPECT_EQ(exact->count, 3u) << "a failed union changed the count";
    EXPECT_EQ(exact->capacity, 3u) << "a failed union changed the capacity";
    EXPECT_EQ(exact->start, 1.0f) << "a failed union changed the time range";
    EXPECT_EQ(exact->end, 2.0f) << "a failed union changed the time range";
    // The set was made through an empty slot and is not in the chain, so the test releases it
    // itself.
    NoteSetFree(exact);
}
