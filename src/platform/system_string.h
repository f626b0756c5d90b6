// System strings: the form text takes when it is handed to Linux and its libraries, which is UTF-8.
// Holds the UTF-16 <-> UTF-8 conversions and the two bridges WideToCFString and CFStringToWide, each of
// which keeps its one latest result in process-wide storage that the next call replaces. The bridges
// are for the main task only (shared slots, no lock); the plain conversions may run on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A system string object: text as UTF-8.
struct SystemString {
    std::string utf8;
};

// Converts length units of UTF-16 text to UTF-8. A surrogate pair becomes one code point; a surrogate
// without its partner cannot be written in UTF-8 and becomes U+FFFD.
std::string WideToUtf8(const char16_t* text, size_t length);
// Converts a zero-terminated UTF-16 text to UTF-8 (null gives an empty string).
std::string WideToUtf8(const char16_t* text);

// Converts UTF-8 to UTF-16. Each byte sequence that is not well-formed UTF-8 (stray continuation bytes,
// overlong forms, surrogates, values above U+10FFFF, a sequence cut short) becomes one U+FFFD.
std::u16string Utf8ToWide(std::string_view utf8);

// Makes a system string of the zero-terminated text (null counts as empty), keeps it in the one
// process-wide slot in place of the previous one, and returns it. The result stays valid until the next
// call. Main task only.
const SystemString* WideToCFString(const char16_t* text);

// Copies at most 511 UTF-16 units of the string (null counts as empty) into the one process-wide
// 512-unit buffer, terminates it after the units copied and returns it. A cut can fall between the two
// halves of a surrogate pair. The result stays valid until the next call. Main task only.
const char16_t* CFStringToWide(const SystemString* string);
