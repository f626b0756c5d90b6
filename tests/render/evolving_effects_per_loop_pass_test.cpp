// Evolving effects: the per-layer variation table drawn at each loop pass with a seeded rand (every
// place given once, Low Pass and High Pass never both cutting hard), how many types an amount lets
// evolve, and the user's base values, which evolving never changes and a loop pass puts back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "effect_list_fixture.h"
#include "mixer_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/evolving_effects.h"
#include "storage/fep_list.h"
#include "storage/status_file.h"

namespace {

// The evolving settings come from the current Fep: a FepList of one entry, every slot on at 1.
class EvolvingEffects : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        FepListReset();  // also forgets the current track, which the entry then owns again
        // FepListResize takes no argument, so the count has to be set before it is called.
        FepListCount = 1;
        ASSERT_TRUE(FepListResize() && FepListEntryInit(0)) << "the FepList could not be made";
        FepListEntries[0].track = 0;
        CurrentFep = 0;
        DLCurrentTrack = 0;
        // With every slot on at 1, no type is held back by its setting, and only the amount and
        // the drawn places decide what evolves.
        for (FepValueSlot& slot : FepListEntries[0].values) slot = FepValueSlot{1.0f, 1};
        DLTracks[0].timeSigNumerator = 4;
        SetBars(0.0f, {2.0f, 4.0f});
    }
    void TearDown() override {
        // Drops the entry made here before the base fixture takes down the tracks it refers to.
        FepListReset();
        MixerFixture::TearDown();
    }

    // A note on layer 0 whose body carries an evolving entry of the amount, plus the given entries.
    DLNote& EvolvingNote(float amount) {
        // Each call adds another note to the layer, so a test that loops over amounts gets a fresh
        // body for every row.
        DLNote& note = AddSteadyNote(0.5f, 50, 440.0f, 1000.0f);
        DLNoteData* body = note.part.body;
        // The first value is the amount, the second the direction, which starts at 0 and which a
        // loop pass sets back to 0.
        float values[2] = {amount, 0.0f};
        EXPECT_GE(EffectListAppend(kEffectEvolving, &body->effects, nullptr, &body->effectCount,
                                   &body->effectCapacity, values, false, -1.0f, -1.0f, -1.0f),
                  0);
        return note;
    }
};

// A set, so it tells which types the body carries but not how often or in what order.
std::set<uint32_t> TypesOn(const DLNoteData* body) {
    std::set<uint32_t> types;
    for (uint16_t i = 0; i < body->effectCount; ++i) types.insert(EffectKeyType(body->effects[i].key));
    return types;
}

}  // namespace

TEST_F(EvolvingEffects, AmountDecidesHowManyPlacesEvolve) {
    struct Row { const char* name; float amount; uint8_t lastPlace; };
    const Row kRows[] = {{"amount 0 evolves place 0 only", 0.0f, 0}, {"amount 50 evolves places 0 to 3", 50.0f, 3},
                         {"amount 100 evolves places 0 to 6", 100.0f, 6}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLNote& note = EvolvingNote(row.amount);
        // The same seed for each row gives each the same draw, so the rows differ only by their
        // amount.
        std::srand(7);
        DLLoopPassEffects(nullptr);
        DLEvolveNoteEffects(&note, 0.1f);
        std::set<uint32_t> expected = {kEffectEvolving};
        // The expected types are read from the table just drawn, not written down, so the test
        // holds for whatever sequence rand yields. At amount 50 the places 0 to 3 qualify, which
        // adds four types to the evolving entry that the note already had.
        for (uint32_t t = 0; t < kEvolvingTypeCount; ++t) {
            if (DLEvolvingVariation(0, t)->place <= row.lastPlace) expected.insert(t);
        }
        EXPECT_EQ(TypesOn(note.part.body), expected) << "the wrong types evolve";
        EXPECT_NE(note.flags & kNoteRenderHook, 0u) << "an evolved note is not marked for the mixer";
    }
}

TEST_F(EvolvingEffects, EachLoopPassDrawsPlacesOnceAndKeepsOnePassFilterSoft) {
    SetLayers({RenderLayerRow{0}, RenderLayerRow{1}, RenderLayerRow{2}});
    // One draw may leave both filters soft and prove nothing, so the rules are checked over 40
    // seeds on three layers.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        DLLoopPassEffects(nullptr);
        for (uint32_t layer = 0; layer < 3; ++layer) {
            std::set<uint8_t> places;
            for (uint32_t t = 0; t < kEvolvingTypeCount; ++t) places.insert(DLEvolvingVariation(layer, t)->place);
            // As many different places as types means that no place was given twice.
            EXPECT_EQ(places.size(), kEvolvingTypeCount) << "a place was given twice";
            const EvolvingVariation* low = DLEvolvingVariation(layer, 10);
            const EvolvingVariation* high = DLEvolvingVariation(layer, 11);
            // The filter with the lower place has precedence, as it is the first of the two to
            // evolve when the amount grows. With Low Pass at place 2 and a value of 60, High Pass
            // at place 5 must have both values at 0.
            const EvolvingVariation* keeper = low->place < high->place ? low : high;
            const EvolvingVariation* other = keeper == low ? high : low;
            // Either of the two targets above 49 makes a filter count as cutting hard.
            const bool keeperHard = keeper->valueA > 49.0f || keeper->valueB > 49.0f;
            const bool otherHard = other->valueA > 49.0f || other->valueB > 49.0f;
            EXPECT_FALSE(keeperHard && otherHard) << "Low Pass and High Pass both cut hard";
            if (keeperHard) {
                EXPECT_TRUE(other->valueA == 0.0f && other->valueB == 0.0f) << "the other filter was not opened";
            }
            const EvolvingVariation* level = DLEvolvingVariation(layer, kEffectLevel);
            EXPECT_TRUE(level->valueA >= -5.0f && level->valueA <= 5.0f && level->valueB >= -5.0f && level->valueB <= 5.0f)
                << "a Level target lies outside -5 .. 5 dB";
            const EvolvingVariation* delay = DLEvolvingVariation(layer, kEffectDelay);
            EXPECT_EQ(delay->lengthCodeA, 0) << "a Delay must jump to its first target";
            EXPECT_EQ(delay->lengthCodeB, 7) << "a Delay must hold its second target";
        }
    }
    std::srand(3);
    DLLoopPassEffects(nullptr);
    // Copied by value, because the next loop pass draws the table anew and a kept pointer would
    // compare the second draw with itself.
    const EvolvingVariation first = *DLEvolvingVariation(1, kEffectLevel);
    std::srand(3);
    DLLoopPassEffects(nullptr);
    EXPECT_EQ(DLEvolvingVariation(1, kEffectLevel)->valueA, first.valueA) << "the same seed drew different values";
}

TEST_F(EvolvingEffects, BaseValuesNeverChangeAndALoopPassRestoresThem) {
    DLNote& note = EvolvingNote(100.0f);
    DLNoteData* body = note.part.body;
    float values[2] = {3.0f, 0.0f};
    ASSERT_GE(EffectListAppend(kEffectLevel, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                               values, true, -1.0f, -1.0f, -1.0f),
              0);
    // Level at place 0 so that it evolves at any amount.
    std::srand(11);
    // The place is random, so passes are repeated without reseeding until Level gets place 0. The
    // limit of 200 keeps the test from hanging, and the assertion after the loop catches a run
    // without success.
    for (uint32_t attempt = 0; attempt < 200; ++attempt) {
        DLLoopPassEffects(nullptr);
        if (DLEvolvingVariation(0, kEffectLevel)->place == 0) break;
    }
    ASSERT_EQ(DLEvolvingVariation(0, kEffectLevel)->place, 0) << "no draw gave Level the first place";
    // Forty steps of 0.05 add up to 2.0, enough for the Level to move away from its start.
    for (int32_t block = 0; block < 40; ++block) DLEvolveNoteEffects(&note, 0.05f);
    // Evolving appends entries to the body and may move its list, so the Level is looked up by
    // type afterwards instead of by an index or pointer kept from before.
    const int32_t level = DLNoteDataFindEffect(body, kEffectLevel);
    ASSERT_GE(level, 0);
    // Evolving writes to the current slots only. The base slots keep the user's 3, from which the
    // next loop pass refills the current ones.
    EXPECT_NE(body->effects[level].currentSlots[0].value, 3.0f) << "the Level did not evolve";
    EXPECT_FLOAT_EQ(body->effects[level].baseSlots[0].value, 3.0f) << "evolving changed the user's value";
    DLLoopPassEffects(nullptr);
    EXPECT_FLOAT_EQ(body->effects[level].currentSlots[0].value, 3.0f) << "a loop pass did not restore the user's value";
    const int32_t evolving = DLNoteDataFindEffect(body, kEffectEvolving);
    EXPECT_EQ(body->effects[evolving].currentSlots[1].value, 0.0f) << "a loop pass did not reset the direction";
}

TEST_F(EvolvingEffects, NothingEvolvesWithoutSettingsOrAnEvolvingEntry) {
    // The settings are all on here, so the lack of an evolving entry is the only thing that holds
    // this note back. The second half turns this round: the entry is there at amount 100, but no
    // Fep is current.
    DLNote& plain = AddSteadyNote(0.5f, 50, 440.0f, 1000.0f);
    std::srand(5);
    DLLoopPassEffects(nullptr);
    DLEvolveNoteEffects(&plain, 0.1f);
    EXPECT_EQ(plain.part.body->effectCount, 0u) << "a note without an evolving entry got effects";
    EXPECT_EQ(plain.flags & kNoteRenderHook, 0u);
    DLNote& evolving = EvolvingNote(100.0f);
    CurrentFep = -1;
    DLEvolveNoteEffects(&evolving, 0.1f);
    // The one effect left is the evolving entry itself.
    EXPECT_EQ(evolving.part.body->effectCount, 1u) << "effects evolved without a current Fep";
}
