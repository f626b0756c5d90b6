// Character classes of 16-bit and 32-bit character codes: letters, digits, case, CJK ranges, vowels,
// and two small helpers that read digits out of text. Codes below 128 are classified by a fixed ASCII
// table (independent of the C locale), codes above by ICU's Unicode properties.
// No shared state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Class masks of CharHasClass; a mask may combine several (0x500 is letter or digit).
constexpr uint32_t kCharClassAlpha = 0x100;
constexpr uint32_t kCharClassControl = 0x200;
constexpr uint32_t kCharClassDigit = 0x400;
constexpr uint32_t kCharClassGraph = 0x800;
constexpr uint32_t kCharClassLower = 0x1000;
constexpr uint32_t kCharClassPunct = 0x2000;
constexpr uint32_t kCharClassSpace = 0x4000;
constexpr uint32_t kCharClassUpper = 0x8000;
constexpr uint32_t kCharClassHexDigit = 0x10000;
constexpr uint32_t kCharClassBlank = 0x20000;
constexpr uint32_t kCharClassPrint = 0x40000;

// True when the character has at least one of the classes in mask. Codes above U+10FFFF have none.
bool CharHasClass(uint32_t code, uint32_t mask);

// Code below 128.
bool IsAsciiChar(uint32_t code);
// Letter (kCharClassAlpha).
bool IsAlphaChar(uint32_t code);
// Lower-case letter (kCharClassLower).
bool IsLowerChar(uint32_t code);
// Upper-case letter (kCharClassUpper).
bool IsUpperChar(uint32_t code);
// Letter or digit (kCharClassAlpha | kCharClassDigit).
bool IsAlnumChar(uint32_t code);

// Hangul Jamo, CJK radicals, kana, Bopomofo, Hangul compatibility Jamo, extended Bopomofo, enclosed
// CJK, CJK ideographs (extension A and unified), Yi, Hangul syllables, compatibility ideographs and
// the half- and full-width forms: 0x1100-0x11FF, 0x2E80-0x2FD5, 0x3040-0x30FF, 0x3100-0x312F,
// 0x3130-0x318F, 0x31A0-0x31B7, 0x3200-0x32FF, 0x3400-0x9FFF, 0xA000-0xA4CF, 0xAC00-0xD7A3,
// 0xF900-0xFAFF, 0xFF00-0xFFEF.
bool IsCJKChar(uint32_t code);
// IsCJKChar, or the Hangzhou numerals 0x3021-0x3029 and 0x3038-0x303A.
bool IsCJKTextChar(uint32_t code);
// True when any unit of text satisfies IsCJKTextChar. Null is false.
bool HasCJKChars(const char16_t* text);
// True when any unit of text is 256 or above. Null is false.
bool HasNonLatin1Chars(const char16_t* text);

// A, E, I, O, U in either case, and the accented vowels of Latin-1 (192-198, 200-207, 210-214,
// 216-220, 224-230, 232-239, 242-246, 248-252), of Latin Extended-A (256-261, 274-283, 296-304,
// 332-339, 360-371) and 416-511.
bool IsVowelChar(uint32_t code);

// Reads each run of ASCII decimal digits of text as one base-10 value into values, until maximum
// values are stored; digits after the 15th of a run are dropped. Returns the count stored.
int32_t ExtractNumbers(const char16_t* text, int64_t* values, int32_t maximum);

// Replaces, in place, letters that OCR often reads for digits: "B" -> "8", "O" and "o" -> "0",
// "S" and "s" -> "5", "Z" and "z" -> "2", "q" -> "9".
void ReplaceDigitLookalikes(char16_t* text);
