// The FepList panel's texts of a document: tempo, time and duration texts, key set texts, the names a
// user may type, a palette's name shown without its '#' marks, and the current Fep named after a path.
#include <gtest/gtest.h>

#include <string>

#include "document/feps/fep_display_texts.h"
#include "document/feps/fep_document_info.h"
#include "fep_owned_track_fixture.h"

namespace {

TEST(FepDisplayTexts, NumbersBecomeThePanelsTexts) {
    // Each row holds its text as a string of its own, copied while the array is built, so a
    // function that reuses one buffer cannot change an earlier row.
    struct Row {
        const char* name;
        std::u16string text;
        std::u16string expected;
    };
    // In a key set, a major key's bit is its fifths plus 6 and a minor key's is 16 higher: C is
    // bit 6, A minor 22, Gb at six flats bit 0, and G#m at five sharps 16 + 6 + 5 = 27. Durations
    // round up to whole minutes, so 61 s gives 2.
    const Row rows[] = {
        {"59 s is under a minute", FormatDurationMinutes(59.0f), u"< 1 min"},
        {"61 s is never less than 2 minutes", FormatDurationMinutes(61.0f), u"2 mins"},
        {"an hour", FormatDurationMinutes(3600.0f), u"60 mins"},
        {"no duration", FormatDurationMinutes(0.0f), u""},
        {"119.5 BPM rounds up", FormatTempoText(119.5f), u"120 BPM"},
        {"no tempo", FormatTempoText(0.0f), u""},
        {"61 s as a time", FormatTimeTextStatic(61.0f), u"1m 1s"},
        {"no time", FormatTimeTextStatic(-1.0f), u""},
        {"C major and A minor", KeySetText((1u << 6) | (1u << 22)), u"C/Am"},
        {"no keys", KeySetText(0), u"?"},
        {"six flats and five sharps", KeySetText(1u | (1u << 27)), u"Gb/G#m"},
        {"a key range", KeyRangeText(1u << 7, 1u << 21), u"G-Dm"},
        {"seven fifths", KeyNameForFifths(7, false), u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text, row.expected) << "the panel shows the wrong text";
    }
}

TEST(FepDisplayTexts, NamesWithReservedCharactersAreRefused) {
    // An empty name and letters outside ASCII are accepted; the refusal is only about reserved
    // characters, wherever they stand in the name.
    const struct {
        const char16_t* name;
        bool invalid;
    } rows[] = {{u"Song/Mix", true}, {u"Song#1", true}, {u"Take [2]", true}, {u"a\tb", true},
                {u"Song 1", false},  {u"", false},      {u"Ünïcode", false}};
    for (const auto& row : rows) {
        EXPECT_EQ(NameHasInvalidChars(row.name), row.invalid)
            << "the name \"" << std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name))
            << "\" was judged wrongly";
    }
}

class FepNames : public FepOwnedTrackFixture {};

TEST_F(FepNames, APaletteShowsWithoutItsMarksAndAPathNamesTheCurrentFep) {
    ASSERT_EQ(AddTrack(FixtureTrack{}), 0);
    ASSERT_TRUE(MakeFepList(0));
    // Copies exactly the 9 characters and no terminator, so it relies on the rest of the fixture's
    // name field being zero.
    std::u16string(u"#Strings#").copy(FepListEntries[0].name, 9);
    EXPECT_EQ(std::u16string(FepDisplayName(0)), u"Strings") << "a palette's name kept its '#' marks";
    // The list has one entry. An index past it gives an empty string and not a null pointer, which
    // could not be turned into a string here.
    EXPECT_EQ(std::u16string(FepDisplayName(5)), u"") << "a bad index has a name";

    // The result is the track index. The backslash is dropped like '%' and does not split the
    // path, so "My" stays in the name, and the track and the entry both receive it.
    EXPECT_EQ(FepRenameCurrentFromPath(u"My\\Song 100%"), 0) << "the current Fep's track was not returned";
    EXPECT_EQ(std::u16string(DLTracks[0].name), u"MySong 100") << "'%' and '\\' were not left out";
    EXPECT_EQ(std::u16string(FepListEntries[0].name), u"MySong 100") << "the entry did not take the name";
    EXPECT_EQ(std::u16string(FepDisplayName(0)), u"MySong 100");
}

}  // namespace
