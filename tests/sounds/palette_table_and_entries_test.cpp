// The Sound Palette table: categories, anchors and growth, names, combo steps, slider values and
// positions, step activity, parent combos and sorting by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sounds/palette_fixture.h"
#include "sounds/palette_slider_values.h"

using PaletteTableEntries = PaletteFixture;

// Drives the palette table through its public functions and reads the results back from
// PaletteTable, from lookups or from returned pointers. Each test builds its own entries, because
// the fixture empties the table before and after it. Effects go in first and combos after them,
// and a step added with a null combo lands in the combo appended last, so the order of the calls
// decides where steps go. Tests mostly hold on to keys and look entries and steps up again, since
// an insertion can move both.
TEST_F(PaletteTableEntries, CategoryFollowsTheTypeWhenNoneIsGiven) {
    struct Row { uint32_t type; uint32_t category; };
    // AddEffect passes category 0, so the expected column is what the type alone must give. A bare
    // type number serves as a whole key with sub-key and id 0. The entries pile up over the nine
    // rows without disturbing each other.
    const Row rows[] = {{20, 3}, {24, 4}, {33, 2}, {50, 5}, {100, 6}, {200, 0}, {224, 7}, {240, 10}, {6, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const PaletteEntry* entry = AddEffect(u"x", row.type);
        ASSERT_NE(entry, nullptr) << "an effect could not be added";
        EXPECT_EQ(entry->category, row.category) << "the effect is listed in the wrong panel";
        EXPECT_EQ(entry->flags & kPaletteExpanded, kPaletteExpanded) << "a new entry is not shown expanded";
    }
}

// Mode 2 inserts before the anchor and needs one that exists; without it the insertion is refused.
// Modes 0 and 1 insert after the anchor, and in mode 0 an absent anchor means the front of the
// table, not the end.
TEST_F(PaletteTableEntries, AnchorsPlaceTheNewEntry) {
    // Table: A B C, all Level effects (category 2) with distinct ids.
    struct Row {
        const char* name;
        EffectKey anchor;
        int32_t mode;
        const char16_t* order;  // names in table order after the insertion; null = refused
    };
    const EffectKey b = MakePaletteKey(6, 0, 2);
    // No entry carries id 99: A, B and C have ids 1 to 3 and the new entry has 4.
    const EffectKey missing = MakePaletteKey(6, 0, 99);
    const Row rows[] = {
        {"after the last", kPaletteKeyAfterLast, 0, u"ABCN"},
        {"before the last", kPaletteKeyAfterLast, 2, u"ABNC"},
        {"none puts it first", kPaletteKeyNone, 0, u"NABC"},
        {"right after an entry", b, 1, u"ABNC"},
        {"before an entry", b, 2, u"ANBC"},
        {"missing anchor puts it first", missing, 0, u"NABC"},
        {"before a missing anchor", missing, 2, nullptr},
        {"none with insert before", kPaletteKeyNone, 2, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fixture clears the table only between tests, so each row has to rebuild A B C
        // itself, or the N of the row before would still be there.
        DLFreeSoundPalette();
        ASSERT_NE(DLAddPaletteEntry(u"A", 1, 0, MakePaletteKey(6, 0, 1), 0, 0, 0, kPaletteKeyAfterLast, 0), nullptr);
        ASSERT_NE(DLAddPaletteEntry(u"B", 1, 0, b, 0, 0, 0, kPaletteKeyAfterLast, 0), nullptr);
        ASSERT_NE(DLAddPaletteEntry(u"C", 1, 0, MakePaletteKey(6, 0, 3), 0, 0, 0, kPaletteKeyAfterLast, 0), nullptr);
        const PaletteEntry* added =
            DLAddPaletteEntry(u"N", 1, 0, MakePaletteKey(6, 0, 4), 0, 0, 0, row.anchor, row.mode);
        if (row.order == nullptr) {
            EXPECT_EQ(added, nullptr) << "an entry was inserted before an anchor that does not exist";
            EXPECT_EQ(PaletteCount, 3u) << "a refused insertion changed the table";
            continue;
        }
        ASSERT_NE(added, nullptr);
        // One-letter names joined in table order show the position: inserting before B must read
        // "ANBC", after B "ABNC".
        std::u16string order;
        for (uint32_t i = 0; i < PaletteCount; ++i) order += NameAt(i);
        EXPECT_EQ(order, row.order) << "the new entry landed in the wrong place";
    }
}

// The table grows in blocks of 16, so 16 entries fill it exactly and the next one forces a growth.
// The ids equal the insertion order, which lets the final loop notice an entry that was lost,
// swapped or overwritten.
TEST_F(PaletteTableEntries, SeventeenthEntryGrowsTheTableAndKeepsTheOthers) {
    for (uint32_t i = 0; i < 16; ++i) {
        ASSERT_NE(DLAddPaletteEntry(u"e", 1, 0, MakePaletteKey(6, 0, i), 0, 0, 0, kPaletteKeyAfterLast, 0), nullptr);
    }
    EXPECT_EQ(PaletteCapacity, 16u) << "the first allocation should hold 16 entries";
    ASSERT_NE(DLAddPaletteEntry(u"e", 1, 0, MakePaletteKey(6, 0, 16), 0, 0, 0, kPaletteKeyAfterLast, 0), nullptr);
    EXPECT_EQ(PaletteCapacity, 32u) << "the table did not grow by 16 entries";
    ASSERT_EQ(PaletteCount, 17u);
    for (uint32_t i = 0; i < 17; ++i) EXPECT_EQ(PaletteKeyId(PaletteTable[i].key), i) << "an entry moved or lost its key";
    EXPECT_TRUE(PaletteTableIsValid());
}

TEST_F(PaletteTableEntries, LongNameKeepsItsFirst127Characters) {
    const std::u16string name(200, u'n');
    const PaletteEntry* entry = AddEffect(name.c_str(), 6);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->name), name.substr(0, 127)) << "a long name was not cut to 127 characters";
    // The stored name begins with three n's, so a lookup that ignored case and accepted a prefix
    // would wrongly return the entry here.
    EXPECT_EQ(PaletteFindByName(u"NNN") , nullptr);
    EXPECT_EQ(PaletteFindByName(name.substr(0, 127).c_str()), entry) << "the stored name is not found again";
}

// A step index of -1 appends. Effect steps receive a sub-key that tells repeated effects apart,
// while a sound keeps the key it came with and may occur only once in a combo.
TEST_F(PaletteTableEntries, StepsOfOneEffectGetTheirOrdinalsAndSoundsComeOnce) {
    AddEffect(u"Reverb", 8);
    const EffectKey combo = AddCombo(u"Combo", 1);
    const PaletteStep* first = PaletteEntryAddStep(nullptr, u"Reverb", 14, 0, 8, 0, -1);
    const PaletteStep* second = PaletteEntryAddStep(nullptr, u"Reverb", 14, 0, 8, 0, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const PaletteEntry* entry = Entry(combo);
    // The capacity given to AddCombo is only initial room. The steps are read through the entry
    // from here on, because the second addition had to outgrow that room and may have moved the
    // first step.
    ASSERT_EQ(entry->stepCount, 2u) << "a step capacity of 1 limited the combo";
    EXPECT_EQ(PaletteKeySubKey(entry->steps[0].key), 0u) << "the first Reverb step's sub-key";
    EXPECT_EQ(PaletteKeySubKey(entry->steps[1].key), 1u) << "the second Reverb step's sub-key";

    // Both the sub-key and the id are non-zero, so a sound step that was renumbered like an effect
    // step would fail the comparison of the whole key below.
    const EffectKey sound = MakePaletteKey(224, 0x1234, 0x56789ABC);
    ASSERT_NE(PaletteEntryAddStep(Entry(combo), u"Sound", 1, 0, sound, 0, -1), nullptr);
    EXPECT_EQ(PaletteEntryAddStep(Entry(combo), u"Sound", 1, 0, sound, 0, -1), nullptr)
        << "the same sound was added to one combo twice";
    EXPECT_EQ(Entry(combo)->steps[2].key, sound) << "a sound step lost its whole key";

    // Index 5 lies beyond the three steps present, so the new step ends up at index 3 and leaves
    // no gap.
    ASSERT_NE(PaletteEntryAddStep(Entry(combo), u"Level", 1, 0, 6, 0, 5), nullptr);
    EXPECT_EQ(EffectKeyType(Entry(combo)->steps[3].key), 6u) << "a step inserted past the end was not appended";
    EXPECT_EQ(PaletteEntryAddStep(Entry(MakePaletteKey(8, 0, 0)), u"x", 1, 0, 6, 0, -1), nullptr)
        << "a step was added to an entry that is not a combo";
}

TEST_F(PaletteTableEntries, EntryLookupIgnoresTheSubKeyAndStepLookupDoesNot) {
    const PaletteEntry* reverb = AddEffect(u"Reverb", 8);
    const EffectKey combo = AddCombo(u"Combo", 2);
    PaletteEntryAddStep(nullptr, u"Level", 1, 0, 6, 0, -1);
    PaletteEntryAddStep(nullptr, u"Reverb", 14, 0, 8, 0, -1);
    const EffectKey stepKey = Entry(combo)->steps[1].key;
    // The step key has a sub-key that the Reverb entry lacks, yet it must lead to that entry,
    // which is first in the table. This is how a step reaches the palette entry of its effect.
    EXPECT_EQ(PaletteEntryFind(stepKey), &PaletteTable[0]) << "a step's effect entry is not found by the step key";
    (void)reverb;
    // The combo holds only one Reverb, but as its second step, and still has sub-key 1. The number
    // therefore follows the steps already in the combo, not the earlier steps of the same effect.
    EXPECT_EQ(PaletteEntryFindStep(Entry(combo), MakePaletteKey(8, 0, 0)), nullptr)
        << "the plain key found a step whose sub-key is 1";
    EXPECT_EQ(PaletteEntryFindStep(Entry(combo), MakePaletteKey(6, 0, 0)), &Entry(combo)->steps[0]);
    EXPECT_EQ(PaletteStepIndex(combo, stepKey), 1);
    EXPECT_EQ(PaletteStepIndex(MakePaletteKey(240, 0, 77), stepKey), -1) << "a missing combo has no steps";
}

TEST_F(PaletteTableEntries, PositionsBecomeValuesAndBack) {
    const PaletteEntry* formant = AddEffect(u"Shift Formant", 9);  // neutral 0.5, full scale 24
    const PaletteEntry* flatten = AddEffect(u"Flatten Pitch", 4);  // neutral 0, full scale 100
    const PaletteEntry* harmony = AddEffect(u"Harmony", 0);        // full scale 5
    ASSERT_NE(harmony, nullptr);
    const EffectKey formantKey = formant->key;
    const EffectKey flattenKey = flatten->key;
    // With a third argument of 1 the number is a position: (0.75 - 0.5) * 2 * 24 = 12. With 0 it
    // is already an offset from the centre, so nothing is subtracted: 0.75 * 2 * 24 = 36.
    EXPECT_FLOAT_EQ(PaletteEntrySliderValue(formantKey, 0, 1, 0.75f), 12.0f) << "centred slider from a position";
    EXPECT_FLOAT_EQ(PaletteEntrySliderValue(formantKey, 0, 0, 0.75f), 36.0f) << "centred slider from an offset";
    EXPECT_FLOAT_EQ(PaletteEntrySliderValue(flattenKey, 0, 1, 0.3f), 30.0f) << "plain slider";
    EXPECT_FLOAT_EQ(PaletteEntrySliderValue(flattenKey, 1, 1, 0.3f), 0.0f) << "a slider the entry lacks";

    // The -1 values are markers. Flatten Pitch has one slider, so only out0 may change, to 0.5 *
    // 100 = 50, and a null output is accepted.
    float out0 = -1.0f;
    float out1 = -1.0f;
    EXPECT_EQ(PaletteEntryScaleSliders(flattenKey, &out0, &out1, nullptr, true, 0.5f, 0.5f, 0.5f), &PaletteTable[1]);
    EXPECT_FLOAT_EQ(out0, 50.0f);
    EXPECT_FLOAT_EQ(out1, -1.0f) << "an output beyond the entry's sliders was written";

    // Expected positions by hand: 48 gives 0.5 + 48 / 48 = 1.5, clamped to 1; -6 gives 0.5 - 6 /
    // 48 = 0.375; three voices give 3 / 5 = 0.6. The harmony default flag turns the same 3 into
    // 0.4, the place 2 would have without it.
    struct Row { const char* name; const PaletteEntry* entry; float value; bool harmonyDefault; float position; };
    const Row rows[] = {
        {"above full scale is clamped", &PaletteTable[0], 48.0f, false, 1.0f},
        {"below the centre", &PaletteTable[0], -6.0f, false, 0.375f},
        {"harmony voices", &PaletteTable[2], 3.0f, false, 0.6f},
        {"harmony default", &PaletteTable[2], 3.0f, true, 0.4f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const float values[3] = {row.value, 0.0f, 0.0f};
        EXPECT_FLOAT_EQ(PaletteValueToPosition(nullptr, row.entry, 0, row.harmonyDefault, values, false), row.position)
            << "the value gave the wrong slider position";
    }
    // Unsnapped, 0.1 would give 0.5 + 0.1 / 48, about 0.502. The last argument asks for values
    // this near the neutral to land on it exactly.
    const float neutral[3] = {0.1f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(PaletteValueToPosition(nullptr, &PaletteTable[0], 0, false, neutral, true), 0.5f)
        << "a value within the tolerance did not give the neutral position";
}

TEST_F(PaletteTableEntries, StepValuesFadeFromNeutralAndSoundingStepsAreActiveUnlessLast) {
    AddEffect(u"Level", 6);
    AddEffect(u"Reverb", 8);
    const EffectKey combo = AddCombo(u"Combo", 2);
    PaletteStep* level = PaletteEntryAddStep(nullptr, u"Level", 1, 0, 6, 0, -1);
    // The pointer is used before the next step is added, as a later addition may move the steps.
    ASSERT_TRUE(PaletteStepSetPositions(level, 0.9f, 0.0f, 0.0f));
    PaletteEntryAddStep(nullptr, u"Reverb", 14, 0, 8, 0, -1);
    const PaletteEntry* entry = Entry(combo);
    EXPECT_FLOAT_EQ(PaletteStepValueAt(entry, 0, 0, 0.0f), 0.5f) << "combo position 0 must give the neutral";
    EXPECT_FLOAT_EQ(PaletteStepValueAt(entry, 0, 0, 1.0f), 0.9f) << "combo position 1 must give the step's setting";
    // An index past the last step yields 0, not the neutral 0.5, so a caller cannot take the
    // result for a neutral setting.
    EXPECT_FLOAT_EQ(PaletteStepValueAt(entry, 5, 0, 1.0f), 0.0f) << "a step beyond the count";

    EXPECT_FALSE(PaletteStepIsActive(entry, 0, 0.0f)) << "a step at neutral acts";
    EXPECT_TRUE(PaletteStepIsActive(entry, 0, 0.5f)) << "a step away from neutral does not act";
    EXPECT_FALSE(PaletteStepIsActive(entry, 1, 0.5f)) << "a neutral Reverb as the last step acts";

    // Nothing about the Reverb changes here; it merely stops being the last step, and that alone
    // makes it active at its neutral setting.
    PaletteEntryAddStep(Entry(combo), u"Level", 1, 0, 6, 0, -1);
    EXPECT_TRUE(PaletteStepIsActive(Entry(combo), 1, 0.0f)) << "a Reverb followed by another step must act";

    PaletteStep* last = &Entry(combo)->steps[2];
    // At combo position 0 this last Level step is neutral and would be inactive. Reserving room
    // for an envelope, with no point written, is enough to make it act.
    ASSERT_TRUE(EffectEnvelopeReserve(&last->sliders[0].envelope, 1));
    EXPECT_TRUE(PaletteStepIsActive(Entry(combo), 2, 0.0f)) << "a step with an envelope does not act";
}

TEST_F(PaletteTableEntries, ParentCombosAreCollectedAtEveryDepthOnce) {
    AddEffect(u"Level", 6);
    const EffectKey a = AddCombo(u"A", 1);
    PaletteEntryAddStep(nullptr, u"Level", 1, 0, 6, 0, -1);
    const EffectKey b = AddCombo(u"B", 2);
    PaletteEntryAddStep(nullptr, u"A", 1, 0, a, 0, -1);       // step 0: A
    PaletteEntryAddStep(nullptr, u"Level", 1, 0, 6, 0, -1);  // step 1: the key itself, sub-key 1
    PaletteEntryAddStep(nullptr, u"Level", 1, 0, 6, 0, 0);   // inserted first, sub-key 2
    // B now holds Level (plain key), A, Level (sub-key 1). It can be reached directly and again
    // through A, which is what could list it twice.
    Entry(b)->steps[0].key = MakePaletteKey(6, 0, 0);        // B also holds the plain key directly
    AddCombo(u"Unrelated", 1);

    // The list starts as null and is allocated by the call; the caller owns it and releases it
    // with free.
    EffectKey* list = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    PaletteCollectParentCombos(MakePaletteKey(6, 0, 0), &list, &count, &capacity);
    ASSERT_EQ(count, 2u) << "the parents of the key were not found once each";
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(capacity, 16u) << "the list grows by 16 keys";
    std::free(list);
}

// Capital B (0x42) sorts before a (0x61) and b (0x62), whereas an order that ignored case would
// put a first. All three entries share key 6, so they are told apart by table index.
TEST_F(PaletteTableEntries, SortingByNameComparesCodePoints) {
    AddEffect(u"b", 6);
    AddEffect(u"B", 6);
    AddEffect(u"a", 6);
    PaletteSortByName(0, PaletteCount);
    EXPECT_EQ(NameAt(0) + NameAt(1) + NameAt(2), u"Bab") << "names were not sorted by code point";
}

TEST_F(PaletteTableEntries, RemovalCompactsAndKeepsTheLoopIndexRight) {
    AddEffect(u"A", 6);
    AddEffect(u"B", 7);
    AddEffect(u"C", 8);
    // Removal in the middle of a counting loop: C moves into slot 1, and the index drops to 0 so
    // that the loop's next increment visits C instead of skipping it.
    int32_t index = 1;
    PaletteEntryRemoveAt(&index, true);
    EXPECT_EQ(index, 0) << "the caller's index was not lowered";
    ASSERT_EQ(PaletteCount, 2u);
    EXPECT_EQ(NameAt(0) + NameAt(1), u"AC") << "the later entries did not move down";
    EXPECT_EQ(PaletteFindByType(7), nullptr);
    EXPECT_NE(PaletteFindByType(8), nullptr);
}

TEST_F(PaletteTableEntries, NeutralAndActiveTestsAndCopiedValues) {
    const PaletteEntry* pitch = AddEffect(u"Shift Pitch", 15);  // two centred sliders, both counted
    ASSERT_NE(pitch, nullptr);
    const EffectKey key = pitch->key;
    const float neutral[2] = {0.5f, 0.5f};
    const float moved[2] = {0.5f, 0.6f};
    EXPECT_FALSE(PaletteEntryDiffersFromNeutral(pitch, neutral));
    EXPECT_TRUE(PaletteEntryDiffersFromNeutral(pitch, moved)) << "the second Shift Pitch slider does not count";
    // The value is in the slider's own unit, measured from its neutral, and not a position between
    // 0 and 1.
    EXPECT_FALSE(PaletteValueIsActive(key, 0.004f)) << "a value within 0.005 of neutral acts";
    EXPECT_TRUE(PaletteValueIsActive(key, 0.006f));
    EXPECT_FALSE(PaletteValueIsActive(MakePaletteKey(6, 0, 0), 10.0f)) << "a missing entry acts";

    PaletteEntry* entry = Entry(key);
    entry->sliders[0].position = 0.75f;  // +12 semitones
    EffectSlot slots[2] = {};
    PaletteEntryCopySliderValues(entry, slots, false);
    EXPECT_FLOAT_EQ(slots[0].value, 12.0f);
    // The second slider was never set, so its position is 0, not its centre 0.5. With a full scale
    // of 50 that reads (0 - 0.5) * 2 * 50 = -50.
    EXPECT_FLOAT_EQ(slots[1].value, -50.0f) << "a new slider at position 0 reads its full negative deflection";
    EXPECT_EQ(slots[0].envelope, nullptr);
    PaletteEntryCopySliderValues(entry, slots, true);
    ASSERT_NE(slots[0].envelope, nullptr) << "no envelope was made for the slot";
    // Slot and slider now point to one and the same envelope, so a change made through either
    // shows in both, and it must not be freed twice.
    EXPECT_EQ(slots[0].envelope, entry->sliders[0].envelope) << "the slider does not keep the envelope it was given";
    EXPECT_EQ(slots[0].envelope->count, 0u);
    EXPECT_FLOAT_EQ(slots[0].envelope->scale, 1.0f);
}
