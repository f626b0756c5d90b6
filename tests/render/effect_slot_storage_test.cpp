// Where slots and points live: the editing view's two pools and their fallback to the heap, releasing
// pool and heap slots, envelopes that grow, empty and copy, and whole lists that give back everything
// their entries own.
#include <gtest/gtest.h>

#include <string>

#include "effect_list_fixture.h"
#include "document/effects/effect_pools.h"

namespace {

// Checks who owns slots, envelopes and points, and when they are released. An allocation names a
// pool and falls back to the heap when that pool has no room or does not exist, so the same free
// call has to tell pool slots from heap slots. Envelopes and their points belong to the slot, even
// when the slot itself lies in a pool. The pools are shared between tests, so both are reset
// before and after each one to start from zero used slots.
class EffectSlotStorage : public ::testing::Test {
protected:
    void SetUp() override {
        EffectSlotPoolReset(1);
        EffectSlotPoolReset(2);
    }
    void TearDown() override {
        EffectSlotPoolReset(1);
        EffectSlotPoolReset(2);
    }
};

constexpr uint64_t kSlotLevel = 6;

TEST_F(EffectSlotStorage, APoolThatCannotServeARequestHandsItToTheHeap) {
    EffectEntry entries[3] = {};
    for (EffectEntry& entry : entries) entry.key = kSlotLevel;
    // Each request takes current and base slots together, so 200 means 400 pool slots. Two
    // requests use 800, and a third would need 1200.
    ASSERT_TRUE(EffectEntryAllocSlots(&entries[0], 200, 1));
    ASSERT_TRUE(EffectEntryAllocSlots(&entries[1], 200, 1));
    EXPECT_EQ(EffectSlotPoolUsed(1), 800u) << "two requests of 200 slots use 800 pool slots";
    ASSERT_TRUE(EffectEntryAllocSlots(&entries[2], 200, 1));
    EXPECT_TRUE(EffectSlotPoolHolds(entries[0].currentSlots)) << "the first request should come from the pool";
    // Current and base slots form one block, with the base half starting right after the 200
    // current ones.
    EXPECT_EQ(entries[0].baseSlots, entries[0].currentSlots + 200) << "base slots follow the current ones";
    EXPECT_TRUE(EffectSlotPoolHolds(entries[1].baseSlots));
    EXPECT_FALSE(EffectSlotPoolHolds(entries[2].currentSlots)) << "a request past 1023 slots was served by the pool";
    // A request that does not fit must go to the heap as a whole, without first taking part of
    // what the pool has left.
    EXPECT_EQ(EffectSlotPoolUsed(1), 800u) << "a refused request changed the pool";
    EXPECT_EQ(EffectSlotPoolUsed(2), 0u) << "pool 2 was touched by requests to pool 1";

    // Pool slots stay where they are; their envelopes go. Heap slots are freed.
    SetEnvelope(entries[0], 0, {{0.0f, 1.0f}});
    // The pointer is kept to show that freeing leaves pool slots attached to the entry, where heap
    // slots are set to null.
    EffectSlot* pooled = entries[0].currentSlots;
    DLEffectEntryFree(&entries[0]);
    EXPECT_EQ(entries[0].currentSlots, pooled) << "freeing an entry with pool slots dropped the pointers";
    EXPECT_EQ(entries[0].currentSlots[0].envelope, nullptr) << "the envelope of a pool slot was not freed";
    // Entry 1 needs no such call: its pool slots carry no envelopes, and the reset in TearDown
    // takes them back.
    DLEffectEntryFree(&entries[2]);
    EXPECT_EQ(entries[2].currentSlots, nullptr) << "heap slots were not released";
    EXPECT_EQ(entries[2].baseSlots, nullptr);
    EXPECT_EQ(entries[2].key, kSlotLevel) << "freeing the slots changed the key";
}

TEST_F(EffectSlotStorage, PoolLimitBothSidesAndTheReset) {
    struct Row {
        const char* name;
        int32_t pool;
        uint32_t first;   // slots of a first request (0 = none)
        uint32_t second;  // slots of the request judged
        bool pooled;
    };
    // Slots go out in pairs, so the used count is always even: 511 pairs make 1022 and fit, while
    // 512 pairs, or one more pair after 511, would make 1024 and go to the heap.
    const Row rows[] = {
        {"511 slot pairs fill the pool to 1022", 2, 0, 511, true},
        {"512 slot pairs would take the last slot", 2, 0, 512, false},
        {"one pair more after 1022 used", 2, 511, 1, false},
        {"pool 0 is the heap", 0, 0, 1, false},
        {"an unknown pool number is the heap", 3, 0, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptying the pool for each row lets the row's own two requests alone decide what fits.
        // Pools 0 and 3 get the same call, so a reset of a number without a pool has to be
        // harmless.
        EffectSlotPoolReset(row.pool);
        EffectEntry first{kSlotLevel, nullptr, nullptr, 0.0f, 0.0f, 0, 0};
        EffectEntry judged{kSlotLevel, nullptr, nullptr, 0.0f, 0.0f, 0, 0};
        if (row.first != 0) {
            ASSERT_TRUE(EffectEntryAllocSlots(&first, row.first, row.pool));
        }
        // The allocation succeeds in every row; only the place the slots come from differs.
        ASSERT_TRUE(EffectEntryAllocSlots(&judged, row.second, row.pool)) << "the heap should take what a pool cannot";
        EXPECT_EQ(EffectSlotPoolHolds(judged.currentSlots), row.pooled) << "the request went to the wrong place";
        DLEffectEntryFree(&judged);
        DLEffectEntryFree(&first);
    }

    EffectEntry entry{0, nullptr, nullptr, 0.0f, 0.0f, 0, 0};  // Harmony: two values
    ASSERT_TRUE(EffectEntryAllocSlots(&entry, 2, 1));
    // The 42 stays behind in the pool, so the value read through the reused slots shows whether an
    // allocation clears them.
    entry.currentSlots[0].value = 42.0f;
    EffectSlot* firstSlots = entry.currentSlots;
    EffectSlotPoolReset(1);
    EXPECT_EQ(EffectSlotPoolUsed(1), 0u) << "the reset did not free the pool";
    EffectEntry reused{0, nullptr, nullptr, 0.0f, 0.0f, 0, 0};
    ASSERT_TRUE(EffectEntryAllocSlots(&reused, 2, 1));
    // The pool gives out the same slots again, so after a reset entries from before it must not be
    // used any more.
    EXPECT_EQ(reused.currentSlots, firstSlots) << "after a reset the pool should start from its first slot";
    EXPECT_EQ(reused.currentSlots[0].value, 0.0f) << "reused pool slots were not zeroed";
}

TEST_F(EffectSlotStorage, EnvelopesGrowEmptyAndCopyAsTheirOwn) {
    EffectSlot source[2] = {{1.5f, nullptr}, {-2.0f, nullptr}};
    // The slot has no envelope yet, so growing also creates one, with room for exactly the three
    // points asked for.
    ASSERT_TRUE(EffectEnvelopeGrow(&source[1], 3));
    EffectEnvelope* envelope = source[1].envelope;
    EXPECT_EQ(envelope->scale, 1.0f) << "a new envelope should have scale 1";
    EXPECT_EQ(envelope->capacity, 3u);
    envelope->points[0] = {0.0f, 1.0f};
    envelope->points[1] = {0.5f, 2.0f};
    envelope->points[2] = {kEffectFarTime, 2.0f};
    envelope->count = 3;
    envelope->scale = 1.5f;
    envelope->noteIds = static_cast<uint16_t*>(std::malloc(2 * sizeof(uint16_t)));
    envelope->noteIds[0] = 12;
    envelope->noteIds[1] = 13;
    envelope->noteIdCount = 2;
    // With 3 points in use and 2 more asked for, the capacity becomes 5. The envelope pointer
    // taken earlier is still used afterwards, so growing may move the points but not the envelope
    // itself.
    ASSERT_TRUE(EffectEnvelopeGrow(&source[1], 2));
    EXPECT_EQ(envelope->capacity, 5u) << "an envelope should grow to exactly count + n points";
    EXPECT_EQ(envelope->points[4].time, 0.0f) << "added points should be zeroed";

    EffectSlot copy[2] = {};
    // The slots differ on purpose: the first is a plain constant and the second has an envelope
    // with points, a scale and note ids, each of which needs its own copy.
    ASSERT_TRUE(EffectSlotsCopy(source, copy, 2, false));
    EXPECT_EQ(copy[0].value, 1.5f);
    EXPECT_EQ(copy[0].envelope, nullptr) << "a plain constant gained an envelope";
    ASSERT_NE(copy[1].envelope, nullptr) << "the envelope was not copied";
    EXPECT_NE(copy[1].envelope, envelope) << "the copy shares the source's envelope";
    EXPECT_NE(copy[1].envelope->points, envelope->points) << "the copy shares the source's points";
    EXPECT_NE(copy[1].envelope->noteIds, envelope->noteIds) << "the copy shares the source's note ids";
    EXPECT_EQ(copy[1].envelope->count, 3u);
    EXPECT_EQ(copy[1].envelope->scale, 1.5f) << "the scale was not copied";
    EXPECT_EQ(copy[1].envelope->noteIds[1], 13);
    // Writing through the copy shows the independence directly, beyond the comparison of pointers.
    copy[1].envelope->points[1].value = 99.0f;
    EXPECT_EQ(envelope->points[1].value, 2.0f) << "changing the copy changed the source";

    // envelopesOnly keeps the destination's constants.
    EffectSlot values[2] = {{7.0f, nullptr}, {8.0f, nullptr}};
    ASSERT_TRUE(EffectSlotsCopy(source, values, 2, true));
    // The source holds -2 in this slot, so an 8 that survives shows that only the envelope came
    // across.
    EXPECT_EQ(values[1].value, 8.0f) << "copying envelopes only changed a constant";
    ASSERT_NE(values[1].envelope, nullptr);
    EXPECT_EQ(values[1].envelope->points[1].value, 2.0f);

    // A list not in use stays not in use; emptying keeps the envelope but drops its points.
    std::free(envelope->noteIds);
    envelope->noteIds = nullptr;
    // The count 65535 with a null pointer marks the note-id list as not in use. A copy has to pass
    // the mark on and not take it as a number of ids to allocate and read.
    envelope->noteIdCount = 65535;
    EffectSlot unused[2] = {};
    ASSERT_TRUE(EffectSlotsCopy(source, unused, 2, false));
    EXPECT_EQ(unused[1].envelope->noteIdCount, 65535) << "a note-id list not in use came back in use";
    EXPECT_EQ(unused[1].envelope->noteIds, nullptr);
    // With false the envelope stays on the slot and goes back to its fresh state: no points, the
    // copied scale of 1.5 back to 1 and the unused mark back to 0. With true, as in the loop
    // below, the envelope itself is freed too.
    EffectEnvelopeClear(&unused[1], false);
    ASSERT_NE(unused[1].envelope, nullptr) << "emptying an envelope freed it";
    EXPECT_EQ(unused[1].envelope->count, 0u);
    EXPECT_EQ(unused[1].envelope->capacity, 0u);
    EXPECT_EQ(unused[1].envelope->points, nullptr);
    EXPECT_EQ(unused[1].envelope->scale, 1.0f) << "an emptied envelope should have scale 1";
    EXPECT_EQ(unused[1].envelope->noteIdCount, 0);

    // Each of the four arrays owns its second slot's envelope. The first slots have none, so
    // clearing must accept a slot without an envelope.
    for (EffectSlot* slots : {source, copy, values, unused}) {
        for (uint32_t k = 0; k < 2; ++k) EffectEnvelopeClear(&slots[k], true);
        EXPECT_EQ(slots[1].envelope, nullptr) << "freeing an envelope left the slot pointing at it";
    }
}

TEST_F(EffectSlotStorage, FreeingAListReleasesEverythingItsEntriesOwn) {
    // Run under the sanitizer build: slots, envelopes, note ids and companions must all be released.
    OwnedEffectList list(true);
    ASSERT_EQ(list.Append(kSlotLevel, {1.0f}), 0);
    ASSERT_EQ(list.Append(0, {3.0f, 1.0f}), 1);
    SetEnvelope(list.entries[1], 1, {{0.0f, 1.0f}, {1.0f, 2.0f}});
    // The note ids belong to the envelope and the layer ids below to the companion, so freeing the
    // list has to reach both through different owners.
    list.entries[1].currentSlots[1].envelope->noteIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    list.entries[1].currentSlots[1].envelope->noteIdCount = 1;
    list.companions[0].layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    list.companions[0].count = 1;
    // The destructor calls the same function again when the test ends, so a list already freed,
    // with null pointers and zero counts, must be accepted.
    EffectListFree(&list.entries, &list.companions, &list.count, &list.capacity);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(list.companions, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
}

}  // namespace
