// Chord-symbol names and performance-marking words as tables of texts: names built from codes, roots,
// suffixes and slash basses parsed from text, chord-symbol texts cleaned or refused, marking words
// found in score texts, and a known name translated through three fixture name blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/chords/chord_symbol_names.h"
#include "notation/chords/performance_marking_words.h"

namespace {

// Keeps the low byte of each code unit, which is exact for ASCII and enough for the trace labels
// it makes.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST(ChordSymbolNames, NamesAreBuiltFromCodesAndParsedBackFromText) {
    // The arguments are root, suffix and bass codes: 15 is Bb, 18 is m7, 3 is D. Sharps and flats
    // have codes of their own, as C# 1 and Db 2 below show; suffix 0 adds no text.
    EXPECT_EQ(std::u16string(BuildChordName(15, 18, 3)), u"Bbm7/D");
    EXPECT_EQ(std::u16string(BuildChordName(15, 18, 15)), u"Bbm7") << "a bass equal to the root is left out";
    EXPECT_EQ(std::u16string(BuildChordName(6, 0, 16)), u"E/B");
    // Codes past the end of a table give an empty name: 17 follows 16, the code of B, and 50
    // follows the suffix 13b9.
    EXPECT_EQ(std::u16string(ChordRootName(17)), u"");
    EXPECT_EQ(std::u16string(ChordSuffixName(50)), u"");
    EXPECT_EQ(std::u16string(ChordSuffixName(49)), u"13b9");

    struct Case {
        const char16_t* text;
        // The three parsers share this signature: they return the code, or -1 without a match, and
        // store how many characters they took.
        int32_t (*parse)(const char16_t*, int32_t*);
        int32_t result;
        int32_t used;
    };
    // maj7#11 is taken whole with 7 characters, though plain maj matches with its first letter
    // alone. A bass needs a separator, which counts in the length: /B takes 2, and l also passes
    // as a slash, so lEb takes 3.
    const Case cases[] = {
        {u"c#", ParseChordRoot, 1, 2},          {u"db", ParseChordRoot, -1, 0},
        {u"Db", ParseChordRoot, 2, 2},          {u"f", ParseChordRoot, 7, 1},
        {u"Bbm7", ParseChordRoot, 15, 2},       {u"H", ParseChordRoot, -1, 0},
        {u"maj7#11", ParseChordSuffix, 21, 7},  {u"sus", ParseChordSuffix, 6, 3},
        {u"maj", ParseChordSuffix, 1, 1},       {u"5(omit3)", ParseChordSuffix, 4, 8},
        {u"M9(MAJ7)", ParseChordSuffix, 28, 8}, {u"/B", ParseChordSuffix, -1, 0},
        {u"/B", ParseChordBass, 16, 2},         {u"lEb", ParseChordBass, 5, 3},
        {u"xB", ParseChordBass, -1, 0},         {u"/H", ParseChordBass, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        int32_t used = 0;
        EXPECT_EQ(c.parse(c.text, &used), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(used, c.used) << "wrong number of characters used";
        }
    }
}

TEST(ChordSymbolNames, CleaningRepairsMisreadGlyphsAndRefusesWhatIsNoChord) {
    struct Case {
        const char16_t* input;
        // 0 means accepted without a repair, a positive number counts the repairs, and -1 refuses
        // the text.
        int32_t corrections;
        const char16_t* cleaned;  // checked when accepted
    };
    // Brackets and spaces are dropped without counting as a repair, as in E(b) to Eb, while
    // reading tn as m counts once. Unknown text after a chord is tolerated up to a point: Cm7
    // keeps a tail of six letters but is refused with seven.
    const Case cases[] = {
        {u"Ebm7", 0, u"Ebm7"},
        {u"E(b)", 0, u"Eb"},
        {u"8b", 1, u"Bb"},
        {u"G/B", 0, u"G/B"},
        {u"Cmaj7#11", 0, u"Cmaj7#11"},
        {u"Gtn7", 1, u"Gm7"},
        {u"AI.", 1, u"Ab"},
        {u"Pm", 1, u"Fm"},
        {u"8", 1, u"B"},
        {u"S", -1, nullptr},
        {u"\u00FE", -1, nullptr},
        {u"-", -1, nullptr},
        {u"x.", -1, nullptr},
        {u"b.", -1, nullptr},
        {u"Hello", -1, nullptr},
        {u"Cxyzzy", -1, nullptr},
        {u"Cm7abcdef", 0, u"Cm7abcdef"},
        {u"Cm7abcdefg", -1, nullptr},
        {u"C#m7b5 abcd", 0, u"C#m7b5abcd"},
        {u"C#m7b5abcdefgh", -1, nullptr},
        {u"0123456789abcdef", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.input));
        char16_t output[kCleanChordSymbolCapacity] = {};
        EXPECT_EQ(CleanChordSymbol(c.input, output), c.corrections);
        // Refused rows hold a null cleaned text, from which no string may be built.
        if (c.corrections >= 0) {
            EXPECT_EQ(std::u16string(output), c.cleaned);
        }
    }
}

TEST(ChordSymbolNames, CharacterHelpersLowerStripAndClassify) {
    char16_t text[] = u"Allegro MA non TROPPO";
    ToLowerInPlace(text);
    EXPECT_EQ(std::u16string(text), u"allegro ma non troppo");
    char16_t stripped[16];
    StripControlChars(u"a\tb\u0085c\u007f", stripped);
    EXPECT_EQ(std::u16string(stripped), u"abc");
    EXPECT_TRUE(IsSpaceChar(u' '));
    EXPECT_FALSE(IsSpaceChar(u'x'));
    // These two sit on the border: U+009F is the last control character of the upper range, and
    // U+00A0 is the first character after it.
    EXPECT_TRUE(IsControlChar(u'\u009f'));
    EXPECT_FALSE(IsControlChar(u'\u00a0'));
}

TEST(PerformanceMarkingWords, ScoreTextsGiveTheFirstMatchingRow) {
    EXPECT_EQ(kPerformanceMarkingCount, 129);
    struct Case {
        const char16_t* text;
        int32_t found;
        uint8_t kind;
        uint32_t value;
    };
    // Words match whole, so mfz is not taken for mf, while cresc. is found inside its brackets.
    // The value is unsigned, so the -1 of senza sord. is compared as 4294967295.
    const Case cases[] = {
        {u"Allegro ma non troppo", 1, 6, 120},
        {u"stacc.", 1, 5, 50},
        {u"Stretto", 1, 7, 120},
        {u"Meno mosso", 1, 7, 90},
        {u"poco a poco, più mosso", 1, 7, 110},
        {u"mf", 1, 1, 66},
        {u"mfz", 0, 0, 0},
        {u"pizz.", 1, 8, 45},
        {u"senza sord.", 1, 8, static_cast<uint32_t>(-1)},
        {u"Light swing", 1, 9, 1},
        {u"(cresc.)", 1, 3, 10},
        {u"12 / 34 !", 0, 0, 0},
        {u"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        uint8_t kind = 0;
        uint32_t value = 0;
        EXPECT_EQ(FindPerformanceMarking(c.text, &kind, &value), c.found);
        if (c.found == 1) {
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(PerformanceMarkingWords, KnownNamesAreTranslatedIntoTheFirstLanguage) {
    char16_t text[64] = u"Flute";
    EXPECT_EQ(MatchKnownNameLists(text), 0) << "empty name blocks know no name";
    EXPECT_EQ(std::u16string(text), u"flute") << "the text is lowered in any case";

    // Entries: name, NUL, bytes up to a 1 and one more, two more after a 2 or 3.
    static const uint8_t english[] = {'f', 'l', 'u', 't', 'e', 0, 9, 1, 0,  'h', 'o', 'r', 'n', 0, 1, 0, 2, 5, 5, 0};
    static const uint8_t german[] = {'f', 'l', 'o', 'e', 't', 'e', 0, 1, 0, 'h', 'o', 'r', 'n', 0, 1, 0, 0};
    static const uint8_t italian[] = {'f', 'l', 'a', 'u', 't', 'o', 0, 1, 0, 'c', 'o', 'r', 'n', 'o', 0, 1, 0, 3, 1, 1, 0};
    KnownNameLists[0] = english;
    KnownNameLists[1] = german;
    KnownNameLists[2] = italian;
    struct Case {
        const char16_t* text;
        int32_t found;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"Flauto I", 1, u"flute"},
        {u"2 Corno", 1, u"horn"},
        {u"Tromba", 0, u"tromba"},
        {u"xcorno", 0, u"xcorno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // copy() writes no terminator and is capped at 63 to leave room for one. Without the next
        // line, characters of an earlier row could remain behind the new text.
        std::u16string(c.text).copy(text, 63);
        text[std::u16string(c.text).size()] = 0;
        EXPECT_EQ(MatchKnownNameLists(text), c.found);
        EXPECT_EQ(std::u16string(text), c.result);
    }
    // The blocks are global, and the first check of this test relies on them being unset, so they
    // go back to null at the end.
    KnownNameLists[0] = KnownNameLists[1] = KnownNameLists[2] = nullptr;
}
