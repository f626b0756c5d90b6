// Merging effect lists: deep copies that each list releases on its own, the replace and keep-sounds
// modes, sounds only, the span given to copies, a destination that cannot grow, and bodies copying
// their entries.
#include <gtest/gtest.h>

#include "document/notes/note_data.h"
#include "effect_list_fixture.h"
#include "render/effects/effect_list_merge.h"
#include "render/effects/effect_range_edits.h"

namespace {

// Builds small source and destination lists, merges them with DLEffectListMerge and checks which
// entries survive, in what order and with what span. The mode decides what happens to the
// destination's own entries, the flag after it limits the copying to sounds, and the last two
// arguments replace the copies' start and end unless they are negative. Source and destination are
// each released separately, so a slot or envelope shared between them would be freed twice.
// DLNoteDataCopyEffects gets the same ownership check on two note bodies.
constexpr uint64_t kMergeLevel = 6;
constexpr uint64_t kSound = 224;

TEST(EffectListMerge, CopiesAreDeepAndTakeTheGivenSpan) {
    OwnedEffectList source;
    ASSERT_EQ(source.Append(kMergeLevel, {3.0f}, 1.0f, 2.0f), 0);
    ASSERT_EQ(source.Append(0, {4.0f, 1.0f}, 1.0f, 2.0f), 1);
    // The second source entry carries an envelope on its second slot only, so the copy has to
    // follow envelopes slot by slot and not just for the first value.
    SetEnvelope(source.entries[1], 1, {{0.0f, 1.0f}, {kEffectFarTime, 1.0f}});

    OwnedEffectList destination(true);
    ASSERT_EQ(destination.Append(kMergeLevel, {1.0f}), 0);
    // The start of 5 replaces the source's 1, while the end of -1 leaves the source's 2 in place,
    // so each bound is decided on its own.
    ASSERT_TRUE(DLEffectListMerge(source.entries, source.count, &destination.entries, &destination.companions,
                                  &destination.count, &destination.capacity, kEffectMergeAppend, false, 5.0f, -1.0f));
    ASSERT_EQ(destination.count, 3) << "append mode should keep the destination's entry";
    // The copies follow the destination's own entry: its Level stays at 0, the source's Level
    // lands at 1 and the source's entry of key 0 lands at 2.
    const EffectEntry& copy = destination.entries[2];
    EXPECT_EQ(copy.key, 0u);
    EXPECT_NE(copy.currentSlots, source.entries[1].currentSlots) << "a merged entry shares the source's slots";
    ASSERT_NE(copy.currentSlots[1].envelope, nullptr) << "the envelope was not merged";
    EXPECT_NE(copy.currentSlots[1].envelope, source.entries[1].currentSlots[1].envelope);
    EXPECT_EQ(copy.currentSlots[1].envelope->count, 2u);
    EXPECT_EQ(copy.baseSlots[0].value, 4.0f) << "the base constants were not copied";
    EXPECT_EQ(copy.start, 5.0f) << "a given start should replace the copy's";
    EXPECT_EQ(copy.end, 2.0f) << "a negative end should keep the copy's own";
    EXPECT_EQ(destination.companions[2].layerIds, nullptr) << "a merged track entry should act on every layer";

    // The destination holds three entries by now. Replacing drops all three and copies two, so
    // count 2 also rules out leftovers, and with both bounds negative the copies keep the source's
    // start of 1.
    ASSERT_TRUE(DLEffectListMerge(source.entries, source.count, &destination.entries, &destination.companions,
                                  &destination.count, &destination.capacity, kEffectMergeReplace, false, -1.0f, -1.0f));
    EXPECT_EQ(destination.count, 2) << "replace mode should free the destination first";
    EXPECT_EQ(destination.entries[0].key, kMergeLevel);
    EXPECT_EQ(destination.entries[0].start, 1.0f);
}

TEST(EffectListMerge, SoundsOnlyAndKeepingTheDestinationsSounds) {
    OwnedEffectList source;
    ASSERT_EQ(source.Append(kMergeLevel, {3.0f}), 0);
    // A key carries the type in its low part and a palette id from bit 32 up, so this is type 224
    // with id 4. Different ids let the checks below tell the sound entries apart.
    ASSERT_EQ(source.Append(kSound | (uint64_t{4} << 32), {50.0f}), 1);

    OwnedEffectList destination;
    ASSERT_EQ(destination.Append(kSound | (uint64_t{1} << 32), {40.0f}), 0);  // sounds: kept
    ASSERT_EQ(destination.Append(kSound | (uint64_t{2} << 32), {0.0f}), 1);   // silent sound: dropped
    ASSERT_EQ(destination.Append(kMergeLevel, {2.0f}), 2);                          // no sound: dropped
    // Of the three destination entries only the sound at 40 stays, and of the two source entries
    // only the sound is copied, which gives 1 + 1 = 2. Kept entries come before copied ones.
    ASSERT_TRUE(DLEffectListMerge(source.entries, source.count, &destination.entries, nullptr, &destination.count,
                                  &destination.capacity, kEffectMergeKeepSounds, true, -1.0f, -1.0f));
    ASSERT_EQ(destination.count, 2);
    EXPECT_EQ(destination.entries[0].key, kSound | (uint64_t{1} << 32)) << "a sounding entry was dropped";
    EXPECT_EQ(destination.entries[1].key, kSound | (uint64_t{4} << 32)) << "only the source's sound should come";

    OwnedEffectList none;
    ASSERT_EQ(none.Append(kMergeLevel, {1.0f}), 0);
    // A source count of 1 exposes only the Level entry, which the sounds-only flag filters out.
    // Replace mode must therefore find out that there is something to copy before it frees the
    // destination, and finding nothing still counts as success.
    EXPECT_TRUE(DLEffectListMerge(source.entries, 1, &none.entries, nullptr, &none.count, &none.capacity,
                                  kEffectMergeReplace, true, -1.0f, -1.0f));
    EXPECT_EQ(none.count, 1) << "a merge with nothing to copy must not clear the destination";
}

TEST(EffectListMerge, AFullDestinationRefusesAndKeepsItsEntries) {
    OwnedEffectList source;
    ASSERT_EQ(source.Append(kMergeLevel, {3.0f}), 0);
    OwnedEffectList destination;
    // The destination is filled exactly to its limit, so even the single source entry is one too
    // many.
    for (uint32_t i = 0; i < kEffectListLimit; ++i) ASSERT_GE(destination.Append(kMergeLevel, {1.0f}), 0);
    EXPECT_FALSE(DLEffectListMerge(source.entries, source.count, &destination.entries, nullptr, &destination.count,
                                   &destination.capacity, kEffectMergeAppend, false, -1.0f, -1.0f))
        << "a merge past the list's limit reported success";
    // A refused merge must leave the count as it was, with no partial copy counted.
    EXPECT_EQ(destination.count, kEffectListLimit);
}

TEST(EffectListMerge, BodiesCopyEntriesTheyEachRelease) {
    // The two bodies hold their lists as plain fields, so the test frees both lists by hand below.
    DLNoteData source{};
    DLNoteData destination{};
    float values[kEffectValueSlotLimit] = {2.0f, EffectValueUnset};
    ASSERT_EQ(EffectListAppend(kMergeLevel, &source.effects, nullptr, &source.effectCount, &source.effectCapacity, values,
                               true, -1.0f, -1.0f, -1.0f),
              0);
    SetEnvelope(source.effects[0], 0, {{0.0f, 1.0f}});
    EXPECT_EQ(DLNoteDataCopyEffects(&source, &destination, 1, 0, -1.0f, -1.0f), 1);
    ASSERT_EQ(destination.effectCount, 1);
    EXPECT_NE(destination.effects[0].currentSlots, source.effects[0].currentSlots)
        << "two bodies would release the same slots";
    // The source goes first on purpose: the copy's envelope is read only afterwards, so a shared
    // block would already be gone by then.
    EffectListFree(&source.effects, nullptr, &source.effectCount, &source.effectCapacity);
    ASSERT_NE(destination.effects[0].currentSlots[0].envelope, nullptr);
    EXPECT_EQ(destination.effects[0].currentSlots[0].envelope->points[0].value, 1.0f)
        << "releasing the source changed the copy";
    EffectListFree(&destination.effects, nullptr, &destination.effectCount, &destination.effectCapacity);
}

}  // namespace
