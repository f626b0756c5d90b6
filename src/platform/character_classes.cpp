// Character classes: a fixed ASCII table below 128 (so the C locale never changes what counts as a
// letter) and ICU's Unicode character properties above. No shared state; any thread.
#include "platform/character_classes.h"

#include <unicode/uchar.h>

namespace {

// CharHasClass compares against this limit before casting to ICU's signed UChar32, so a code such
// as 0x80000000 never turns into a negative character.
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// The classes of an ASCII code.
constexpr uint32_t AsciiClasses(uint32_t c) {
    // The bits accumulate, because the classes overlap: 'a' (97) ends with alpha, lower, hex
    // digit, graph and print, which is 0x51900.
    uint32_t classes = 0;
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    // Codes 33 to 126. Space is left out here and added back for the print class below.
    const bool graph = c > 32 && c < 127;
    if (upper || lower) {
        classes |= kCharClassAlpha;
    }
    if (upper) {
        classes |= kCharClassUpper;
    }
    if (lower) {
        classes |= kCharClassLower;
    }
    if (digit) {
        classes |= kCharClassDigit;
    }
    if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        classes |= kCharClassHexDigit;
    }
    if (c < 32 || c == 127) {
        classes |= kCharClassControl;
    }
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; of these only tab
    // is also blank.
    if (c == ' ' || (c >= 9 && c <= 13)) {
        classes |= kCharClassSpace;
    }
    if (c == ' ' || c == '\t') {
        classes |= kCharClassBlank;
    }
    if (graph) {
        classes |= kCharClassGraph;
    }
    if (graph || c == ' ') {
        classes |= kCharClassPrint;
    }
    // Punctuation is whatever visible character remains, so ASCII symbols such as '+' and '$'
    // count. Above ASCII, u_ispunct accepts only the Unicode punctuation categories, which leave
    // out symbols such as U+00D7.
    if (graph && !upper && !lower && !digit) {
        classes |= kCharClassPunct;
    }
    return classes;
}

// The classes of a code above ASCII, from its Unicode properties.
uint32_t UnicodeClasses(UChar32 c) {
    uint32_t classes = 0;
    if (u_isalpha(c)) {
        classes |= kCharClassAlpha;
    }
    // True for the decimal digits of every script, for example U+0661, whereas ExtractNumbers
    // accepts only '0' to '9'.
    if (u_isdigit(c)) {
        classes |= kCharClassDigit;
    }
    if (u_islower(c)) {
        classes |= kCharClassLower;
    }
    if (u_isupper(c)) {
        classes |= kCharClassUpper;
    }
    if (u_iscntrl(c)) {
        classes |= kCharClassControl;
    }
    if (u_isspace(c)) {
        classes |= kCharClassSpace;
    }
    if (u_isblank(c)) {
        classes |= kCharClassBlank;
    }
    if (u_ispunct(c)) {
        classes |= kCharClassPunct;
    }
    if (u_isgraph(c)) {
        classes |= kCharClassGraph;
    }
    if (u_isprint(c)) {
        classes |= kCharClassPrint;
    }
    if (u_isxdigit(c)) {
        classes |= kCharClassHexDigit;
    }
    return classes;
}

// Both ends are inclusive.
bool InRange(uint32_t code, uint32_t first, uint32_t last) { return code >= first && code <= last; }

}  // namespace

// One shared bit is enough, so a combined mask means "or"; a mask of 0 gives false for every code.
bool CharHasClass(uint32_t code, uint32_t mask) {
    if (code < 128) {
        return (AsciiClasses(code) & mask) != 0;
    }
    if (code > kLastCodePoint) {
        return false;
    }
    return (UnicodeClasses(static_cast<UChar32>(code)) & mask) != 0;
}

bool IsAsciiChar(uint32_t code) { return code < 128; }
bool IsAlphaChar(uint32_t code) { return CharHasClass(code, kCharClassAlpha); }
bool IsLowerChar(uint32_t code) { return CharHasClass(code, kCharClassLower); }
bool IsUpperChar(uint32_t code) { return CharHasClass(code, kCharClassUpper); }
bool IsAlnumChar(uint32_t code) { return CharHasClass(code, kCharClassAlpha | kCharClassDigit); }

bool IsCJKChar(uint32_t code) {
    struct Range {
        uint32_t first;
        uint32_t last;
    };
    // Both ends of each range belong to it. The gap from 0x2FD6 to 0x303F keeps out the
    // ideographic space and CJK punctuation, and codes above 0xFFEF never match.
    static constexpr Range kRanges[] = {
        {0x1100, 0x11FF}, {0x2E80, 0x2FD5}, {0x3040, 0x30FF}, {0x3100, 0x312F},
        {0x3130, 0x318F}, {0x31A0, 0x31B7}, {0x3200, 0x32FF}, {0x3400, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF},
    };
    for (const Range& range : kRanges) {
        if (InRange(code, range.first, range.last)) {
            return true;
        }
    }
    return false;
}

// The two added ranges lie in the gap that IsCJKChar leaves below 0x3040.
bool IsCJKTextChar(uint32_t code) {
    return IsCJKChar(code) || InRange(code, 0x3021, 0x3029) || InRange(code, 0x3038, 0x303A);
}

bool HasCJKChars(const char16_t* text) {
    if (text == nullptr) {
        return false;
    }
    // Units are tested singly, without joining surrogate pairs. Surrogates (0xD800-0xDFFF) fall
    // between the ranges, so an ideograph outside the 16-bit plane is not found.
    for (; *text != u'\0'; ++text) {
        if (IsCJKTextChar(*text)) {
            return true;
        }
    }
    return false;
}

bool HasNonLatin1Chars(const char16_t* text) {
    if (text == nullptr) {
        return false;
    }
    for (; *text != u'\0'; ++text) {
        if (*text >= 256) {
            return true;
        }
    }
    return false;
}

bool IsVowelChar(uint32_t code) {
    switch (code) {
        case 'A': case 'E': case 'I': case 'O': case 'U':
        case 'a': case 'e': case 'i': case 'o': case 'u':
            return true;
        default:
            break;
    }
    // The gaps in the Latin-1 part skip non-vowels such as 199 (C with cedilla), 209 (N with
    // tilde) and 215 (the multiplication sign).
    return InRange(code, 192, 198) || InRange(code, 200, 207) || InRange(code, 210, 214) ||
           InRange(code, 216, 220) || InRange(code, 224, 230) || InRange(code, 232, 239) ||
           InRange(code, 242, 246) || InRange(code, 248, 252) || InRange(code, 256, 261) ||
           InRange(code, 274, 283) || InRange(code, 296, 304) || InRange(code, 332, 339) ||
           InRange(code, 360, 371) || InRange(code, 416, 511);
}

int32_t ExtractNumbers(const char16_t* text, int64_t* values, int32_t maximum) {
    // 15 digits always fit a signed 64-bit value; longer runs keep their first 15.
    constexpr int kMostDigits = 15;
    if (text == nullptr || values == nullptr) {
        return 0;
    }
    int32_t count = 0;
    const char16_t* at = text;
    // The count is checked before a run is read, so values needs room for maximum entries, and a
    // maximum of 0 or less stores nothing. Signs and points merely separate runs: "-3.5" gives 3
    // and 5.
    while (*at != u'\0' && count < maximum) {
        if (*at < u'0' || *at > u'9') {
            ++at;
            continue;
        }
        int64_t value = 0;
        int digits = 0;
        // The loop keeps advancing after the 15th digit, so the rest of a long run is not taken
        // for another number: "1234567890123456" gives the single value 123456789012345.
        for (; *at >= u'0' && *at <= u'9'; ++at) {
            if (digits < kMostDigits) {
                value = value * 10 + (*at - u'0');
                ++digits;
            }
        }
        values[count++] = value;
    }
    return count;
}

void ReplaceDigitLookalikes(char16_t* text) {
    if (text == nullptr) {
        return;
    }
    // Each unit is replaced by exactly one unit, so the length stays the same. Neighbouring
    // characters are not considered: "Bob" becomes "80b".
    for (; *text != u'\0'; ++text) {
        switch (*text) {
            case u'B': *text = u'8'; break;
            case u'O': case u'o': *text = u'0'; break;
            case u'S': case u's': *text = u'5'; break;
            case u'Z': case u'z': *text = u'2'; break;
            case u'q': *text = u'9'; break;
            default: break;
        }
    }
}
