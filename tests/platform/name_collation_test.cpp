// Name comparison and substring search: case, width and composition are ignored where names are
// compared, punctuation is not, and whole-word search treats only letters as word characters.
// Also the character classes the search and the safe file names rely on. Runs on the test's main thread.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/character_classes.h"
#include "platform/collation.h"

namespace {

// Checks name comparison, substring search, character classes and number extraction, largely from
// tables whose rows carry the expected answers and a name that SCOPED_TRACE shows on failure. The
// comparison functions promise only the sign of their result, so it is reduced to -1, 0 or 1
// before it is matched with a row. The searches are held to the same equalities as the
// comparisons, for example full-width letters matching plain ones. Accented, full-width and CJK
// characters are written as escapes, which keeps composed and decomposed spellings apart in the
// source.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

struct CollationRow {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    int ignoringCase;   // sign of _wcsicoll
    int withCase;       // sign of _wcscoll, 0 or "not 0" (2)
};

// Lies outside the -1 to 1 that Sign returns, so it cannot be mistaken for an order. It marks
// pairs that must differ without fixing which comes first.
constexpr int kNotEqual = 2;

// The two full-width rows separate the rules: width is ignored in both columns, case only in the
// first. "ordered across case" needs real collation, since by code unit the capital C (0x43) would
// come before the small b (0x62).
const CollationRow kCollationRows[] = {
    {"same word", u"Piano", u"Piano", 0, 0},
    {"capitals", u"Piano", u"PIANO", 0, kNotEqual},
    {"full-width letters", u"Piano", u"\uFF30\uFF49\uFF41\uFF4E\uFF4F", 0, 0},
    {"full-width capitals", u"piano", u"\uFF30\uFF29\uFF21\uFF2E\uFF2F", 0, kNotEqual},
    {"decomposed e acute", u"Caf\u00E9", u"Cafe\u0301", 0, 0},
    {"ideographic space", u"a b", u"a\u3000b", 0, 0},
    {"half-width katakana", u"\u30AB", u"\uFF76", 0, 0},
    {"accent is not ignored", u"cafe", u"caf\u00E9", -1, -1},
    {"punctuation counts", u"a-b", u"ab", kNotEqual, kNotEqual},
    {"ordered", u"Bass", u"cello", -1, -1},
    {"ordered across case", u"bass", u"Cello", -1, -1},
    {"prefix sorts first", u"Bass", u"Bassoon", -1, -1},
    {"empty and text", u"", u"a", -1, -1},
    {"both empty", u"", u"", 0, 0},
};

// Takes the name of the function under test in what, so that a failure tells which of the two
// comparisons was wrong.
void ExpectSign(int result, int expected, const char* what) {
    if (expected == kNotEqual) {
        EXPECT_NE(result, 0) << what << " found the two names the same";
    } else {
        EXPECT_EQ(Sign(result), expected) << what << " ordered the two names wrongly";
    }
}

TEST(NameCollation, IgnoresCaseWidthAndCompositionOnly) {
    for (const CollationRow& row : kCollationRows) {
        SCOPED_TRACE(row.name);
        ExpectSign(_wcsicoll(row.a, row.b), row.ignoringCase, "_wcsicoll");
        ExpectSign(_wcscoll(row.a, row.b), row.withCase, "_wcscoll");
        // The order must be the same whichever name comes first.
        if (row.ignoringCase != kNotEqual) {
            // With the names swapped the sign must flip: -1 becomes 1 and 0 stays 0. Rows with
            // kNotEqual are left out because they state no direction to flip.
            EXPECT_EQ(Sign(_wcsicoll(row.b, row.a)), -row.ignoringCase) << "_wcsicoll is not symmetric";
        }
    }
}

TEST(NameCollation, PrefixComparisonsTakeTheFirstUnitsOfEach) {
    EXPECT_EQ(_wcsnicoll(u"PIANO forte", u"piano", 5), 0) << "the first five units of both should match";
    // The first seven units of the longer text are "PIANO f", while the other string ends after
    // five.
    EXPECT_NE(_wcsnicoll(u"PIANO forte", u"piano", 7), 0) << "seven units reach past the shorter word";
    EXPECT_EQ(_wcsnicoll(u"Piano", u"PIANO", 100), 0) << "n beyond both lengths compares whole strings";
    EXPECT_NE(_wcsnicoll(u"Piano", u"PIANOS", 100), 0) << "n beyond both lengths compares whole strings";
    EXPECT_EQ(_wcsnicoll(u"abc", u"xyz", 0), 0) << "no units compared means equal";
    // Same strings and length as a case-blind match would accept, so only the difference in case
    // can make this non-zero.
    EXPECT_NE(_wcsncoll(u"Piano", u"PIANO", 5), 0) << "the case-sensitive prefix compare ignored case";
    EXPECT_EQ(_wcsncoll(u"Piano roll", u"Piano", 5), 0) << "the case-sensitive prefix compare failed";
}

TEST(NameCollation, EightBitNamesCompareLikeWideOnes) {
    EXPECT_EQ(_stricoll("Piano", "PIANO"), 0) << "8-bit names differing in case should be equal";
    // The bytes are UTF-8: C3 A9 is the composed e acute, CC 81 the combining accent after a plain
    // E. Case and composition differ here at the same time.
    EXPECT_EQ(_stricoll("caf\xC3\xA9", "CAFE\xCC\x81"), 0) << "8-bit composed and decomposed names differ";
    EXPECT_LT(_stricoll("bass", "Cello"), 0) << "8-bit names are ordered wrongly";
    // For 8-bit names n counts bytes. At 6 the longer name still has its space to compare and the
    // shorter one has ended.
    EXPECT_EQ(_strnicoll("Drums kit", "DRUMS", 5), 0) << "the first five bytes of both should match";
    EXPECT_NE(_strnicoll("Drums kit", "DRUMS", 6), 0) << "six bytes reach past the shorter name";
    EXPECT_EQ(_stricoll(nullptr, ""), 0) << "a null name should count as empty";
}

struct SearchRow {
    const char* name;
    const char16_t* text;
    const char16_t* pattern;
    int32_t flags;
    int32_t wholeWord;
    // Passed by address: it goes in as the first position to try and comes back as the position of
    // the match.
    uint32_t start;       // given start
    int32_t found;
    // Read only when found is 1; otherwise the test expects start to come back unchanged.
    uint32_t foundAt;
};

// In "second occurrence as a word" the match at 0 is followed by the letter o and rejected, and
// the search goes on to the one at 12. Digits do not block a word, so "bass2" matches at 0 and
// "2bass" at 1. For "cd" in "abcd" the last possible start is 4 - 2 = 2, so a start of 3 finds
// nothing.
const SearchRow kSearchRows[] = {
    {"bass in Bassoon", u"Bassoon", u"bass", 0, 0, 0, 1, 0},
    {"bass in Bassoon as a word", u"Bassoon", u"bass", 0, 1, 0, 0, 0},
    {"bass before a digit is a word", u"bass 2", u"bass", 0, 1, 0, 1, 0},
    {"digit after the word", u"bass2", u"bass", 0, 1, 0, 1, 0},
    {"digit before the word", u"2bass", u"bass", 0, 1, 0, 1, 1},
    {"letter before the word", u"Contrabass", u"bass", 0, 1, 0, 0, 0},
    {"second occurrence as a word", u"Bassoon and bass", u"bass", 0, 1, 0, 1, 12},
    {"case-sensitive misses", u"Bassoon", u"bass", kFindCaseSensitive, 0, 0, 0, 0},
    {"case-sensitive finds", u"Bassoon and bass", u"bass", kFindCaseSensitive, 0, 0, 1, 12},
    {"full-width text", u"Grand \uFF30\uFF49\uFF41\uFF4E\uFF4F", u"piano", 0, 1, 0, 1, 6},
    {"start skips the first match", u"bass and bass", u"BASS", 0, 0, 1, 1, 9},
    {"start at the last position", u"abcd", u"cd", 0, 0, 2, 1, 2},
    {"start beyond the last position", u"abcd", u"cd", 0, 0, 3, 0, 3},
    {"pattern longer than text", u"bas", u"bass", 0, 0, 0, 0, 0},
    {"not there", u"Violin", u"bass", 0, 0, 0, 0, 0},
};

TEST(WideSubstringSearch, FindsNamesAsTheCollatorComparesThem) {
    for (const SearchRow& row : kSearchRows) {
        SCOPED_TRACE(row.name);
        // A copy, because the search writes to it and the row's own value is needed for the check
        // below.
        uint32_t start = row.start;
        EXPECT_EQ(FindWideSubstring(row.text, row.pattern, row.flags, row.wholeWord, &start), row.found)
            << "the search gave the wrong answer";
        EXPECT_EQ(start, row.found ? row.foundAt : row.start)
            << "the match position was reported wrongly (or changed without a match)";
    }
}

TEST(WideSubstringSearch, WorksWithoutAStartIndex) {
    // Without a start index the search begins at 0 and reports only whether there is a match.
    EXPECT_EQ(FindWideSubstring(u"Electric Bass", u"bass", 0, 1, nullptr), 1) << "bass was not found";
    EXPECT_EQ(FindWideSubstring(u"Electric Bass", u"bass", 0, 0, nullptr), 1) << "bass was not found";
    EXPECT_EQ(FindWideSubstring(nullptr, u"bass", 0, 0, nullptr), 0) << "a null text should find nothing";
}

struct ClassRow {
    const char* name;
    // 32 bits wide so that a row can hold a code past the 16-bit range, such as 0x110000, one
    // beyond the last Unicode code point.
    uint32_t code;
    bool alpha;
    bool digit;
    bool upper;
    bool lower;
};

// Hiragana a is a letter with neither case, so the letter class cannot be worked out as upper or
// lower. The full-width 5 shows that digits are not limited to ASCII.
const ClassRow kClassRows[] = {
    {"A", u'A', true, false, true, false},       {"z", u'z', true, false, false, true},
    {"7", u'7', false, true, false, false},      {"space", u' ', false, false, false, false},
    {"e acute", 0x00E9, true, false, false, true}, {"E acute", 0x00C9, true, false, true, false},
    {"hiragana a", 0x3042, true, false, false, false},
    {"full-width 5", 0xFF15, false, true, false, false},
    {"beyond Unicode", 0x110000, false, false, false, false},
};

TEST(CharacterClasses, ClassifyLettersDigitsAndCase) {
    for (const ClassRow& row : kClassRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsAlphaChar(row.code), row.alpha) << "letter class is wrong";
        EXPECT_EQ(CharHasClass(row.code, kCharClassDigit), row.digit) << "digit class is wrong";
        EXPECT_EQ(IsUpperChar(row.code), row.upper) << "upper-case class is wrong";
        EXPECT_EQ(IsLowerChar(row.code), row.lower) << "lower-case class is wrong";
        // Has no column of its own: the expected value follows from the letter and digit columns.
        EXPECT_EQ(IsAlnumChar(row.code), row.alpha || row.digit) << "letter-or-digit class is wrong";
    }
}

TEST(CharacterClasses, RecogniseCJKAndNonLatin1Text) {
    EXPECT_TRUE(IsCJKChar(0x3042)) << "hiragana a is CJK";
    EXPECT_FALSE(IsCJKChar(0x00E9)) << "e acute is not CJK";
    // This and the next check sit on either side of the end of the Hangul syllables: 0xD7A3 is the
    // last code inside.
    EXPECT_TRUE(IsCJKChar(0xD7A3)) << "the last Hangul syllable is CJK";
    EXPECT_FALSE(IsCJKChar(0xD7A4)) << "past the Hangul syllables is not CJK";
    EXPECT_FALSE(IsCJKChar(0x3025)) << "a Hangzhou numeral is not in the CJK ranges";
    // The same code as in the line above, so the pair shows that IsCJKTextChar accepts characters
    // IsCJKChar does not.
    EXPECT_TRUE(IsCJKTextChar(0x3025)) << "a Hangzhou numeral is CJK text";
    EXPECT_TRUE(HasCJKChars(u"Track \u6F22")) << "a kanji in a name was missed";
    EXPECT_FALSE(HasCJKChars(u"Caf\u00E9")) << "a Latin name counted as CJK";
    EXPECT_TRUE(HasNonLatin1Chars(u"a\u0100")) << "U+0100 is outside Latin-1";
    EXPECT_FALSE(HasNonLatin1Chars(u"\u00FFa")) << "U+00FF is inside Latin-1";
}

TEST(CharacterClasses, ExtractNumbersReadsEachRunOfDigits) {
    // -1 cannot come from a run of digits, so an entry that still holds it was not written.
    int64_t values[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ExtractNumbers(u"Take 12, bar 7 of 1234567890123456789", values, 4), 3)
        << "three runs of digits should be read";
    EXPECT_EQ(values[0], 12) << "first number";
    EXPECT_EQ(values[1], 7) << "second number";
    // The run has 19 digits. The first 15 make the number and the last 4 are skipped, not read as
    // a fourth number, which is why the count is 3.
    EXPECT_EQ(values[2], 123456789012345) << "digits after the 15th of a run should be dropped";
    EXPECT_EQ(values[3], -1) << "nothing may be written past the numbers found";
    // Three runs but room for two: the third must be neither stored nor counted.
    EXPECT_EQ(ExtractNumbers(u"1 2 3", values, 2), 2) << "the maximum was not respected";
}

}  // namespace
