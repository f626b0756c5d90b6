// Bridges between wide strings and system (UTF-8) strings: round trips, the one-slot results, the
// 511-unit cap of CFStringToWide, and what happens to text that UTF-8 or UTF-16 cannot carry.
#include <gtest/gtest.h>

#include <string>

#include "platform/system_string.h"

TEST(SystemStringBridge, RoundTripKeepsEveryCharacter) {
    // The last symbol, U+1F3B5, lies outside the 16-bit range: it is a surrogate pair in UTF-16
    // and the four bytes F0 9F 8E B5 in UTF-8.
    const char16_t text[] = u"Gr\u00fc\u00dfe \u30d5\u30a7\u30c3\u30d7 \U0001F3B5!";
    const SystemString* system = WideToCFString(text);
    ASSERT_NE(system, nullptr) << "no system string was made";
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the 'e' would become part of it.
    EXPECT_EQ(system->utf8, "Gr\xC3\xBC\xC3\x9F" "e \xE3\x83\x95\xE3\x82\xA7\xE3\x83\x83\xE3\x83\x97 \xF0\x9F\x8E\xB5!")
        << "the UTF-8 form of the text is wrong";
    EXPECT_TRUE(std::u16string(CFStringToWide(system)) == text) << "the text did not survive the round trip";
}

TEST(SystemStringBridge, EachCallReplacesItsOneSlot) {
    const SystemString* first = WideToCFString(u"first");
    const SystemString* second = WideToCFString(u"second");
    // Both pointers name the same slot, so a caller that still needs the first text must copy it
    // before the next call.
    EXPECT_EQ(first, second) << "the system string is not kept in one slot";
    EXPECT_EQ(first->utf8, "second") << "the slot still holds the previous text";

    SystemString one{"one"};
    SystemString two{"two"};
    const char16_t* wideOne = CFStringToWide(&one);
    const char16_t* wideTwo = CFStringToWide(&two);
    EXPECT_EQ(wideOne, wideTwo) << "the wide result is not kept in one buffer";
    EXPECT_TRUE(std::u16string(wideOne) == u"two") << "the buffer still holds the previous text";
}

TEST(SystemStringBridge, WideResultIsCappedAt511Units) {
    const SystemString longText{std::string(600, 'a')};
    const std::u16string wide = CFStringToWide(&longText);
    EXPECT_EQ(wide.size(), 511u) << "a long system string was not cut to 511 units";

    // The limit itself must pass uncut; together with the 600-byte case this catches a cap that is
    // off by one.
    const SystemString exact{std::string(511, 'b')};
    EXPECT_EQ(std::u16string(CFStringToWide(&exact)).size(), 511u) << "a 511-unit string lost units";
    // A null argument gives a pointer to an empty text, not a null pointer, so the result can go
    // straight into a string.
    EXPECT_TRUE(std::u16string(CFStringToWide(nullptr)).empty()) << "no string did not give an empty text";
}

TEST(SystemStringConversion, MalformedUtf8BecomesReplacementCharacters) {
    struct Row {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    // One U+FFFD stands for each longest piece that could still begin a valid sequence. E2 82 is
    // such a beginning, so the two bytes give one. ED A0 and F4 90 can begin nothing valid, so
    // there each byte gives its own.
    const Row rows[] = {
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"cut short before the end", "a\xE2\x82", u"a\uFFFD"},
        {"cut short before an ASCII byte", "a\xE2\x82z", u"a\uFFFDz"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "\x80x", u"\uFFFDx"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(Utf8ToWide(row.utf8) == row.expected) << "malformed UTF-8 was not replaced as expected";
    }
}

TEST(SystemStringConversion, LoneSurrogatesBecomeReplacementCharacters) {
    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(WideToUtf8(loneHigh), "a\xEF\xBF\xBD" "b") << "a lone high surrogate was not replaced";
    const char16_t loneLow[] = {0xDC00, 0};
    EXPECT_EQ(WideToUtf8(loneLow), "\xEF\xBF\xBD") << "a lone low surrogate was not replaced";
    // This array has no terminator, so the length must be passed, and the converter may not look
    // past it for the missing low half.
    const char16_t highAtEnd[] = {u'x', 0xDBFF};
    EXPECT_EQ(WideToUtf8(highAtEnd, 2), "x\xEF\xBF\xBD") << "a high surrogate at the end was not replaced";
}
