// The General MIDI instrument list read from a fixture list in a temporary Resources folder: which program
// a free-text name finds, the attributes and percussion map it brings, program names, over-long lines and a
// list that is missing at first. The lookup keeps the first list it reads for the whole process, so every
// lookup in this program reads the same fixture; the missing list is tried in a fresh child process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "notation/general_midi_list.h"
#include "support/shown_messages.h"
#include "general_midi_fixture.h"
#include "support/test_files.h"

namespace {

class GeneralMidiList : public testing::Test {
protected:
    void SetUp() override {
        UseFixtureList();
        ClearShownMessages();
    }
    void TearDown() override { unsetenv("KORVO_RESOURCES"); }
};

}  // namespace

TEST_F(GeneralMidiList, TheLongestAliasAtAWordStartWins) {
    struct Case {
        const char16_t* name;
        int32_t program;
    };
    const Case cases[] = {
        {u"Bass Guitar", 34},           // the longer alias of a later entry beats "Bass"
        {u"My fretless bass guitar", 34},
        {u"bass", 33},                  // case is ignored
        {u"Warm Synth Strings Pad", 40},  // the longer alias of an earlier entry beats "Strings"
        {u"Strings", 49},
        {u"Trumpets", 57},              // an alias may end inside a word of the name
        {u"Pitrumpet", 1},              // but starts at a word start
        {u"Viola", 42},                 // a later alias equal to the whole name decides
        {u"Ba", 1},                     // an alias longer than the name never matches
        {u"", 4},                       // an alias cut by its line's end is empty: only the empty name
        {u"Comment", 1},                // a comment line is no entry
        {u"Floor Tom", 1000},
        {u"Nothing alike", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupGMInstrument(c.name, nullptr, nullptr, nullptr, nullptr), c.program)
            << "the name \"" << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))
            << "\" found the wrong program";
    }
}

TEST_F(GeneralMidiList, TheWinningAliasBringsItsAttributes) {
    int8_t transposition = 5;
    PercussionMap map{};
    GMClefRecord clefs{};
    uint32_t polyphony = 7;
    ASSERT_EQ(LookupGMInstrument(u"Electric Bass", &transposition, &map, &clefs, &polyphony), 34);
    EXPECT_EQ(transposition, -12);
    EXPECT_EQ(polyphony, 2u);
    ASSERT_EQ(clefs.count, 1);
    EXPECT_EQ(clefs.clefs[0], 8) << "15BASS is a bass clef";
    EXPECT_EQ(clefs.octaves[0], 4) << "15BASS is two octaves down (prefix 15)";
    EXPECT_EQ(map.keys[15], 71) << "a program leaves the percussion map at its defaults";

    ASSERT_EQ(LookupGMInstrument(u"Trumpet", &transposition, &map, &clefs, &polyphony), 57);
    EXPECT_EQ(transposition, 2);
    EXPECT_EQ(polyphony, 0u);
    ASSERT_EQ(clefs.count, 4) << "a fifth clef is ignored";
    const uint8_t codes[4] = {2, 2, 5, 8};
    const uint8_t octaves[4] = {0, 2, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clefs.clefs[i], codes[i]) << "clef " << i;
        EXPECT_EQ(clefs.octaves[i], octaves[i]) << "octave of clef " << i;
    }

    ASSERT_EQ(LookupGMInstrument(u"Acoustic Bass", &transposition, &map, &clefs, &polyphony), 33);
    EXPECT_EQ(clefs.octaves[0], 1) << "BASS8 is an octave down (suffix 8)";
    EXPECT_EQ(polyphony, 1u);
    ASSERT_EQ(LookupGMInstrument(u"Bass", &transposition, &map, &clefs, &polyphony), 33);
    EXPECT_EQ(clefs.count, 0) << "the attributes of one alias were given to another of its line";
    EXPECT_EQ(transposition, 0);
}

TEST_F(GeneralMidiList, PercussionPairsSetTheMapWithinItsRange) {
    PercussionMap map{};
    GMClefRecord clefs{};
    ASSERT_EQ(LookupGMInstrument(u"Kick Kit", nullptr, &map, &clefs, nullptr), 1001);
    EXPECT_EQ(map.keys[15], 39) << "staff 64 (position 16) takes key 40 - 1";
    EXPECT_EQ(map.keys[1], 40) << "staff 50 (position 2) takes key 41 - 1";
    EXPECT_EQ(map.keys[0], 45) << "a key of 1 is outside the range and leaves position 1 at its default";
    EXPECT_EQ(map.keys[30], 96) << "staff 80 is outside the map";
    ASSERT_EQ(clefs.count, 1);
    EXPECT_EQ(clefs.clefs[0], 11) << "a percussion entry gets the percussion clef";

    ASSERT_EQ(LookupGMInstrument(u"Floor Tom", nullptr, &map, nullptr, nullptr), 1000);
    EXPECT_EQ(map.keys[15], 71) << "an entry without pairs leaves position 16 at its default";
}

TEST_F(GeneralMidiList, AnOverLongLineIsReportedAndCut) {
    EXPECT_EQ(LookupGMInstrument(u"Trumpet", nullptr, nullptr, nullptr, nullptr), 57)
        << "an entry after an over-long line was lost";
    EXPECT_EQ(LastShownMessage(), u"getLine() - Could not fit whole line into buffer.");

    ClearShownMessages();
    const std::u16string name = GMInstrumentName(77);
    EXPECT_EQ(name, std::u16string(127, u'x')) << "the name is bounded by its buffer";
    EXPECT_EQ(LastShownMessage(), u"getLine() - Could not fit whole line into buffer.");
    EXPECT_EQ(std::u16string(GMInstrumentName(57)), u"Trumpet") << "the rest of the cut line was taken as an entry";
}

TEST_F(GeneralMidiList, ProgramNamesAreReadFromTheList) {
    struct Case {
        int32_t program;
        const char16_t* name;
    };
    const Case cases[] = {{1, u"Acoustic Grand Piano"}, {33, u"Acoustic Bass"}, {42, u"Violin Family"},
                          {0, u"Unknown"},  {129, u"Unknown"}, {2, u"Unknown"}, {3, u"Unknown"}, {4, u""}};
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(GMInstrumentName(c.program)), std::u16string(c.name))
            << "program " << c.program << " has the wrong name";
    }
    const std::string empty = FreshTestFolder("gm_empty_resources");
    setenv("KORVO_RESOURCES", empty.c_str(), 1);
    EXPECT_EQ(std::u16string(GMInstrumentName(1)), u"Unknown") << "a missing list gave a name";
}

TEST(GeneralMidiListDeathTest, AListMissingAtFirstIsReadOnceItAppears) {
    // The lookup keeps the first list it reads, so this runs in a fresh process that has read none.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const std::string folder = FreshTestFolder("gm_late_resources");
            setenv("KORVO_RESOURCES", folder.c_str(), 1);
            const int32_t before = LookupGMInstrument(u"Trumpet", nullptr, nullptr, nullptr, nullptr);
            WriteList(folder);
            const int32_t after = LookupGMInstrument(u"Trumpet", nullptr, nullptr, nullptr, nullptr);
            std::exit(before == 1 && after == 57 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "a missing list must give 1 and be read by the next lookup once it exists";
}

TEST(GeneralMidiShippedList, EveryProgramHasAName) {
    for (int32_t program = 1; program <= 128; ++program) {
        EXPECT_NE(std::u16string(GMInstrumentName(program)), u"Unknown") << "program " << program << " is unnamed";
    }
    EXPECT_EQ(std::u16string(GMInstrumentName(1)), u"Acoustic Grand Piano");
    EXPECT_EQ(std::u16string(GMInstrumentName(128)), u"Gunshot");
}

namespace {

// How many layer names find the wrong entry of the shipped list (or, for a drum entry, move its key).
int WrongShippedLookups() {
    unsetenv("KORVO_RESOURCES");
    const struct {
        const char16_t* name;
        int32_t program;
    } cases[] = {{u"Bass Guitar", 34},   {u"Bass", 33},          {u"Strings", 49},   {u"Electric Piano", 5},
                 {u"Lead Vocals", 53},   {u"Trumpets", 57},      {u"Kick Drum", 1001}, {u"Bass Drum", 1001},
                 {u"Floor Tom", 1003},   {u"Open Hi-Hat", 1004}, {u"Perc Loop", 1006}};
    int wrong = 0;
    for (const auto& c : cases) {
        PercussionMap map{};
        if (LookupGMInstrument(c.name, nullptr, &map, nullptr, nullptr) != c.program) ++wrong;
        if (c.program >= 1000 && map.keys[15] != 71) ++wrong;  // the words of the name decide the key
    }
    return wrong;
}

}  // namespace

TEST(GeneralMidiShippedListDeathTest, LayerNamesFindTheirInstruments) {
    // The shipped list, read by a fresh process so that no fixture list is cached.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::exit(WrongShippedLookups()), testing::ExitedWithCode(0), "")
        << "a layer name found the wrong entry of the shipped list";
}
