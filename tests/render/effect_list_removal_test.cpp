// Finding and removing effect entries: removal by index and by whole key, the base values a type-14
// removal hands back (and the entries it then drops), and a body's own list.
#include <gtest/gtest.h>

#include "document/notes/note_data.h"
#include "effect_list_fixture.h"

namespace {

// Builds lists in which current and base values differ, removes entries and checks what is left.
// Removing a type-14 entry does more than close a gap: current values go back to their base, and
// entries that no longer do anything are dropped as well, so one call can shorten the list by
// several places. Companions move with their entries. The last test hands its list over to a note
// body and repeats the search and removal through the body's own functions.
constexpr uint64_t kRemovedLevel = 6;
constexpr uint64_t kRemovedPanning = 7;
constexpr uint64_t kBaseRestore = 14;

TEST(EffectListRemoval, TypeFourteenRemovalRestoresBaseValuesAndDropsInactiveEntries) {
    OwnedEffectList list(true);
    ASSERT_EQ(list.Append(kRemovedLevel, {0.0f}), 0);              // made loud only by the type-14 entry
    ASSERT_EQ(list.Append(kRemovedPanning, {2000.0f}), 1);   // panned on its own
    ASSERT_EQ(list.Append(kBaseRestore, {1.0f, 0.0f}), 2);  // the entry removed
    // This entry has the removed one's type but another palette id, so the clean-up after the
    // removal must not take it along.
    ASSERT_EQ(list.Append(kBaseRestore | (uint64_t{9} << 32), {1.0f, 0.0f}), 3);
    ASSERT_EQ(list.Append(kRemovedLevel | (uint64_t{5} << 32), {0.0f}), 4);  // silent but carries an envelope
    // Append writes the same value to current and base, so changing only the current one sets up
    // the restore: Level has 6 over a base of 0, Panning 500 over a base of 2000.
    list.entries[0].currentSlots[0].value = 6.0f;
    list.entries[1].currentSlots[0].value = 500.0f;
    SetEnvelope(list.entries[4], 0, {{0.0f, 2.0f}});
    // Layer ids 4 and 5 label the first two companions, so it can be seen which one ends up at
    // place 0.
    list.companions[0].layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    list.companions[0].count = 1;
    list.companions[0].layerIds[0] = 4;
    list.companions[1].layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    list.companions[1].count = 1;
    list.companions[1].layerIds[0] = 5;

    // Level returns to 0 and is dropped, while Panning returns to 2000 and stays active. Five
    // entries minus the removed one and the silent Level leave three, with Panning now first.
    EffectListRemoveAt(list.entries, &list.companions, &list.count, 2);

    ASSERT_EQ(list.count, 3) << "the removal should drop the type-14 entry and the entry left inactive";
    EXPECT_EQ(list.entries[0].key, kRemovedPanning) << "the entry made inactive by the restore was kept";
    EXPECT_EQ(list.entries[0].currentSlots[0].value, 2000.0f) << "the base value was not restored";
    EXPECT_EQ(list.companions[0].layerIds[0], 5) << "the companion did not move with its entry";
    EXPECT_EQ(list.entries[1].key, kBaseRestore | (uint64_t{9} << 32)) << "another type-14 entry was touched";
    EXPECT_EQ(list.entries[2].key, kRemovedLevel | (uint64_t{5} << 32)) << "an entry with an envelope stays active";
}

TEST(EffectListRemoval, RemovingAKeyExaminesEveryPlaceAgain) {
    const uint64_t restore = kBaseRestore | (uint64_t{2} << 32);
    OwnedEffectList list;
    ASSERT_EQ(list.Append(kRemovedLevel, {0.0f}), 0);  // dropped by the first removal, before the removed entry
    // With a base of 0 this entry becomes inactive at the first restore, although it stands before
    // the entry being removed.
    list.entries[0].currentSlots[0].value = 4.0f;
    ASSERT_EQ(list.Append(restore, {1.0f, 0.0f}), 1);
    ASSERT_EQ(list.Append(restore, {2.0f, 0.0f}), 2);
    ASSERT_EQ(list.Append(kRemovedPanning, {900.0f}), 3);
    ASSERT_EQ(list.Append(restore | 0x10000, {1.0f, 0.0f}), 4);  // another sound id: another key

    // The first removal takes place 1 and also drops the Level at place 0, so the second matching
    // entry moves from 2 to 0. A search that simply went on from place 1 would miss it.
    EffectListRemoveKey(list.entries, nullptr, &list.count, restore);

    ASSERT_EQ(list.count, 2) << "every entry of the key should be gone";
    EXPECT_EQ(list.entries[0].key, kRemovedPanning);
    EXPECT_EQ(list.entries[1].key, restore | 0x10000) << "an entry whose whole key differs was removed";
    EffectListRemoveKey(list.entries, nullptr, &list.count, 77);
    EXPECT_EQ(list.count, 2) << "removing a key that is not there changed the list";
}

TEST(EffectListRemoval, FindsByWholeKeyAndIgnoresIndexesOutsideTheList) {
    OwnedEffectList list;
    ASSERT_EQ(list.Append(kRemovedLevel | (uint64_t{1} << 32), {1.0f}), 0);
    ASSERT_EQ(list.Append(kRemovedLevel, {2.0f}), 1);
    ASSERT_EQ(list.Append(kRemovedLevel, {3.0f}), 2);
    // Entry 0 has the same type but palette id 1, so comparing types alone would return 0 here.
    EXPECT_EQ(EffectListFind(list.entries, list.count, kRemovedLevel), 1) << "the first entry of the key should be found";
    EXPECT_EQ(EffectListFind(list.entries, list.count, kRemovedLevel | (uint64_t{2} << 32)), -1)
        << "a key of another palette id was found";
    EXPECT_EQ(EffectListFind(nullptr, 0, kRemovedLevel), -1);
    // The indexes are one below the list, one equal to its count of 3 and one far beyond it; each
    // must leave the entries untouched.
    for (int32_t index : {-1, 3, 300}) {
        EffectListRemoveAt(list.entries, nullptr, &list.count, index);
        EXPECT_EQ(list.count, 3) << "removing index " << index << " outside the list changed it";
    }

    DLNoteData body{};
    // The body takes over the entries, and the list's fields are cleared so that its destructor
    // does not release them a second time.
    body.effects = list.entries;
    body.effectCount = list.count;
    body.effectCapacity = list.capacity;
    list.entries = nullptr;
    list.count = 0;
    list.capacity = 0;
    EXPECT_EQ(DLNoteDataFindEffect(&body, kRemovedLevel), 1);
    DLNoteDataRemoveEffectAt(&body, 1);
    // The search gives 1 again, but this time it is the entry with value 3, which moved down from
    // place 2.
    EXPECT_EQ(DLNoteDataFindEffect(&body, kRemovedLevel), 1) << "the body's later entry should have moved down";
    EXPECT_EQ(body.effects[1].currentSlots[0].value, 3.0f);
    // Place 2 lies beyond the new count but still in the allocated array. Its pointer must be
    // cleared, because entry 1 now owns those slots.
    EXPECT_EQ(body.effects[2].currentSlots, nullptr) << "the place a removal left still points at slots";
    EffectListFree(&body.effects, nullptr, &body.effectCount, &body.effectCapacity);
}

}  // namespace
