// The built-in instrument types and what is derived from an id or a name: the type table after start-up
// (45 types, id 4 named "Guitar"), the display colours with their grey fall-backs, and the class flags
// found from drum and percussion words anywhere in a definition's name, without regard to case.
#include <gtest/gtest.h>

#include <string>

#include "document/percussion_kinds.h"
#include "layer_fixture.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "document/tracks/layer_flags_by_id.h"

using InstrumentTypes = LayerFixture;

// Checks what instrument ids and names resolve to, through the type table, the definition table
// that mirrors it, and the lookups for colours, class flags, siblings and analysis classes. This
// first test fills the tables itself with DefaultInstrumentList, while the others go straight to
// the lookups and depend on LayerFixture for defined types. User definitions are added with
// DefineName at ids from 200 up, clear of the built-in ids, before their flags are asked for.
TEST_F(InstrumentTypes, StartUpDefinesTheBuiltInTypes) {
    // The path is meant not to exist, so the values checked below have to come from the built-in
    // definitions rather than from anything read there.
    DefaultInstrumentList(u"/nonexistent/training");
    uint32_t defined = 0;
    // The table has gaps, so used slots are counted instead of taking the highest id: ids 0 to 45
    // without 35 make 45.
    for (const InstrumentType* type : InstrumentTypeTable) defined += type != nullptr ? 1 : 0;
    EXPECT_EQ(defined, 45u) << "start-up must define 45 built-in types";
    // Asserting first ends the test on an empty slot, before the next line would read through a
    // null pointer.
    ASSERT_NE(InstrumentTypeTable[4], nullptr);
    EXPECT_EQ(std::u16string(InstrumentTypeTable[4]->name), u"Guitar") << "id 4 must end up named Guitar";
    EXPECT_EQ(InstrumentTypeTable[35], nullptr) << "id 35 must stay undefined";
    ASSERT_NE(InstrumentTypeTable[14], nullptr);
    EXPECT_EQ(InstrumentTypeTable[14]->topNote, 67) << "Cello's comfortable top note is wrong";
    EXPECT_EQ(InstrumentTypeTable[14]->highNote, 81) << "Cello's highest note is wrong";
    EXPECT_FLOAT_EQ(InstrumentTypeTable[3]->minDuration, 0.15f) << "Piano's shortest duration is wrong";
    EXPECT_FLOAT_EQ(InstrumentTypeTable[9]->maxTimbreVariability, 0.23f) << "Flute's timbre bound is wrong";
    EXPECT_FLOAT_EQ(InstrumentTypeTable[9]->maxSpreadRate, 2.0f) << "Flute's spread-rate bound is wrong";
    EXPECT_EQ(std::u16string(InstrumentDefinitionTable[45].name), u"Strings")
        << "built-in definitions must mirror the types";
    EXPECT_EQ(InstrumentDefinitionTable[20].height, 13) << "Unpitched (High) rows are 13 high";
}

TEST_F(InstrumentTypes, ColoursFallBackToGrey) {
    struct Row {
        const char* name;
        uint16_t id;
        RGBColor colour;
    };
    // Two greys are told apart: 192 for id 0 and the "none" id 65535, and 128 for ids that have no
    // built-in type, user ids included.
    const Row kRows[] = {
        {"Other", 0, MakeRGBColor(192, 192, 192)},
        {"none (65535)", 65535, MakeRGBColor(192, 192, 192)},
        {"Guitar", 4, MakeRGBColor(186, 225, 255)},
        {"Strings", 45, MakeRGBColor(116, 255, 126)},
        {"undefined 35", 35, MakeRGBColor(128, 128, 128)},
        {"undefined 46", 46, MakeRGBColor(128, 128, 128)},
        {"user id", 300, MakeRGBColor(128, 128, 128)},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(ColoursEqual(InstrumentTypeColour(row.id), row.colour)) << "the type's display colour is wrong";
    }
}

TEST_F(InstrumentTypes, ClassFlagsComeFromWordsAnywhereInTheName) {
    // These names go in before the table of rows is walked, because the flags of a user id are
    // worked out from its name.
    DefineName(200, u"Hi-Hat 2");
    DefineName(201, u"Tom-Tom");
    DefineName(202, u"Custom");
    DefineName(203, u"SNARE top");
    DefineName(204, u"Lead Synth");
    DefineName(205, u"Steel Drums");
    struct Row {
        const char* name;
        uint16_t id;
        uint32_t flags;
    };
    // The percussion value 0x30000 is 0x10000 plus 0x20000, so a percussion name also carries the
    // drum bit. "Custom" is flagged because it ends in "tom": the match is on letters inside the
    // name, not on whole words. Id 700 has no definition and 1024 lies past the table, and both
    // must give 0.
    const Row kRows[] = {
        {"percussion word hat", 200, 0x30000},
        {"drum word tom", 201, 0x10000},
        {"tom inside Custom", 202, 0x10000},
        {"drum word in capitals", 203, 0x10000},
        {"no word", 204, 0},
        {"percussion word wins over drum word", 205, 0x30000},
        {"Kick by id", 31, 0x10000},
        {"Drums by id", 32, 0x10000},
        {"Percussion by id", 33, 0x30000},
        {"Piano", 3, 0},
        {"free id", 700, 0},
        {"id past the table", 1024, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InstrumentTypeClassFlags(row.id), row.flags) << "the class flags of the layer name are wrong";
    }
    EXPECT_EQ(DLLayerFlagsById(33, -1), 0x30000u) << "without a layer the definition's flags must answer";
}

TEST_F(InstrumentTypes, IdClassificationsAndAnalysisClasses) {
    EXPECT_TRUE(IsAccompanimentType(0)) << "Other accompanies";
    EXPECT_FALSE(IsAccompanimentType(2)) << "voices do not accompany";
    EXPECT_FALSE(IsAccompanimentType(42)) << "hi-hats do not accompany";
    EXPECT_TRUE(IsAccompanimentType(500)) << "user layers accompany";
    EXPECT_EQ(SiblingInstrumentType(8), 7) << "Dbl Bass's sibling is Bass";
    // The answer 0 means no sibling here, although 0 is also the id of Other.
    EXPECT_EQ(SiblingInstrumentType(3), 0) << "Piano has no sibling";
    // Ids 8 and 9, Dbl Bass and Flute, are neighbours on either side of the classification.
    EXPECT_TRUE(IsPianoGuitarOrBassType(8));
    EXPECT_FALSE(IsPianoGuitarOrBassType(9));
    EXPECT_TRUE(InstrumentTypeFlag32(4)) << "Guitar has the pitch-processing flag";
    EXPECT_FALSE(InstrumentTypeFlag32(3)) << "Piano has no pitch-processing flag";
    EXPECT_EQ(InstrumentTypeIdByName(u"cello"), 14) << "type names are found without regard to case";
    EXPECT_EQ(AnalysisClassLayerId(17, 1), 32) << "class 17 is Drums";
    // Class 127 is asked for twice because the second argument decides its layer: 20 with mode 1,
    // 33 with mode 0.
    EXPECT_EQ(AnalysisClassLayerId(127, 1), 20) << "class 127 is Unpitched (High)";
    EXPECT_EQ(AnalysisClassLayerId(127, 0), 33) << "with analysis mode 0 the unpitched classes are Percussion";
    EXPECT_EQ(AnalysisClassLayerId(5, 0), 0) << "other classes go to layer 0";
}
