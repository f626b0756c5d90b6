// Which entries change nothing: slider tolerances with the tolerance itself counting as a change,
// envelopes in the neutral and active tests, offsets turned into values, and the effects that may act
// on percussion notes.
#include <gtest/gtest.h>

#include "effect_list_fixture.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_neutrality.h"

namespace {

// Checks three related judgements about effect values and one about keys. Neutrality compares the
// slider values with wide tolerances that depend on the type, while activity uses a much finer
// limit and also looks at envelopes, so an entry can be active and neutral at once.
// EffectValuesAddNeutral turns offsets into values by adding the type's neutral point, and the
// percussion check depends on the type inside the key. Most cases are table rows, and SCOPED_TRACE
// names the row that failed.
struct NeutralRow {
    const char* name;
    uint64_t key;
    float values[kEffectValueSlotLimit];
    bool neutral;
};

TEST(EffectNeutrality, ADifferenceEqualToTheToleranceIsAChange) {
    // Values are neutral only while their distance from the neutral point is strictly below the
    // tolerance: for Level 0.7499 passes and 0.75 does not, on either side of zero. Harmony is
    // measured from 2, so 2.75 is 0.75 away and counts as a change. Values that are not sliders
    // are ignored, such as a Vibrato rate of 9 or a Reverb echo count of 15.
    const NeutralRow rows[] = {
        {"Level just inside its 0.75 dB", 6, {0.7499f, 0.0f}, true},
        {"Level exactly at its tolerance", 6, {0.75f, 0.0f}, false},
        {"Level below zero by the tolerance", 6, {-0.75f, 0.0f}, false},
        {"Vibrato exactly at its 0.1 tolerance", 1, {0.1f, 0.0f}, false},
        {"Vibrato's rate is no slider", 1, {0.0f, 9.0f}, true},
        {"Harmony is neutral at 2 voices", 0, {2.0f, 5.0f}, true},
        {"Harmony 0.75 above its neutral 2", 0, {2.75f, 0.0f}, false},
        {"Shift Pitch's cents are its second slider", 15, {0.0f, 0.74f}, true},
        {"Shift Pitch's cents at their tolerance", 15, {0.0f, 0.75f}, false},
        {"Reverb's echo count is no slider", 8, {0.0089f, 15.0f}, true},
        {"Reverb's amount at its 0.009 tolerance", 8, {0.009f, 0.0f}, false},
        {"an unset slider changes nothing", 6, {EffectValueUnset, 0.0f}, true},
        {"a sound is neutral within 2", 224, {1.99f, 0.0f}, true},
    };
    for (const NeutralRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EffectValuesAreNeutral(row.key, row.values), row.neutral) << "the values were judged wrongly";
    }
}

TEST(EffectNeutrality, EnvelopesMakeEntriesActiveAndNotNeutralInTheirConstants) {
    OwnedEffectList list;
    // The two small levels lie on either side of the activity limit, yet both are far inside
    // Level's tolerance of 0.75.
    ASSERT_EQ(list.Append(6, {0.0005f}), 0);
    ASSERT_EQ(list.Append(6, {0.002f}), 1);
    ASSERT_EQ(list.Append(6, {0.0f}), 2);
    ASSERT_EQ(list.Append(8, {0.0f, 12.0f}), 3);
    // The constant stays 0, so only the envelope can make this entry count as active.
    SetEnvelope(list.entries[2], 0, {{0.0f, 3.0f}});

    EXPECT_FALSE(EffectEntryIsActive(&list.entries[0])) << "0.0005 dB from neutral made the entry active";
    EXPECT_TRUE(EffectEntryIsActive(&list.entries[1])) << "0.002 dB from neutral should be active";
    EXPECT_TRUE(EffectEntryIsNeutral(&list.entries[1], true)) << "0.002 dB lies within the Level tolerance";
    EXPECT_TRUE(EffectEntryIsActive(&list.entries[2])) << "an envelope should make the entry active";
    // With true the constants alone must explain the effect, so an envelope rules neutrality out.
    // With false the envelope is not looked at, and the constant of 0 decides.
    EXPECT_FALSE(EffectEntryIsNeutral(&list.entries[2], true)) << "an envelope is not neutral in constants only";
    EXPECT_TRUE(EffectEntryIsNeutral(&list.entries[2], false)) << "without constantsOnly envelopes are not examined";
    // The echo count of 12 does not count as activity while the amount is 0.
    EXPECT_FALSE(EffectEntryIsActive(&list.entries[3])) << "a Reverb of no amount acts only through its setting";
}

TEST(EffectNeutrality, OffsetsBecomeValuesAroundNeutral) {
    float harmony[kEffectValueSlotLimit] = {0.5f, EffectValueUnset};
    // The offset 0.5 becomes 2 + 0.5 = 2.5. The unset marker must be skipped, since adding to it
    // would turn it into an ordinary number.
    EffectValuesAddNeutral(0, harmony);
    EXPECT_EQ(harmony[0], 2.5f) << "Harmony's first offset is taken from 2 voices";
    EXPECT_EQ(harmony[1], EffectValueUnset) << "an unset value must stay unset";
    float level[kEffectValueSlotLimit] = {-3.0f, 7.0f};
    EffectValuesAddNeutral(6, level);
    EXPECT_EQ(level[0], -3.0f) << "Level is neutral at 0";
    // Level has a single value, so the 7 in the second slot is outside its range and must stay.
    EXPECT_EQ(level[1], 7.0f) << "a slot past the type's value count was changed";
}

TEST(EffectPercussion, OnlyLevelPanTimeRepairAndSoundEffectsActOnPercussion) {
    struct Row {
        uint32_t type;
        bool applies;
    };
    const Row rows[] = {{6, true},   {7, true},    {13, true},  {14, true},  {23, true},  {34, true},
                        {48, true},  {51, true},   {54, true},  {224, true}, {0, false},  {1, false},
                        {5, false},  {9, false},   {15, false}, {16, false}, {19, false}, {22, false},
                        {35, false}, {52, false},  {53, false}, {240, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type));
        // Each type is combined with id 3 above bit 32, so the function has to take the type out
        // of the key; comparing the whole key with a type would fail in every row that applies.
        EXPECT_EQ(EffectKeyAppliesToPercussion(row.type | (uint64_t{3} << 32)), row.applies)
            << "percussion applicability is wrong (a combo without a palette item applies to nothing)";
    }
}

}  // namespace
