// Conversion between the application's 16-bit text and 8-bit text. The system text encoding is UTF-8;
// Windows Latin-1 (windows-1252) is read for old file formats. Each thread has two result slots per
// direction of its own, so converting threads never free each other's results. Relies on ICU for
// windows-1252 and on platform/system_string.h for UTF-8. The single-buffer variants and
// WideToUTF8Static keep one process-wide result each and are for the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// Text encodings named by GetSystemTextEncoding.
enum TextEncoding : uint32_t {
    kTextEncodingUTF8 = 1,
    kTextEncodingWindowsLatin1 = 2,
};

// Converts 8-bit text to a 16-bit string: from Windows Latin-1 when windowsLatin1 is not 0, else from
// the system text encoding. Bytes that cannot be read become U+FFFD. The result lives in the calling
// thread's result slot (0 or 1; any other value counts as 1) and stays valid until the same thread
// converts into the same slot again, or ends. A null text gives an empty string. Any thread.
char16_t* TextToUnicode(const char* text, int32_t windowsLatin1, int32_t slot);

// Converts a 16-bit string to 8-bit text in the system text encoding (at most 3 bytes a unit).
// A surrogate without its partner becomes U+FFFD. The result lives in the calling thread's slot like
// TextToUnicode's (the two directions have separate slots). A null text gives "". Any thread.
char* UnicodeToText(const char16_t* text, int32_t slot);

// TextToUnicode from the system text encoding into one process-wide result, freeing the previous
// one first. Null frees the previous result and returns null. Main thread.
char16_t* TextToUnicodeStatic(const char* text);
// UnicodeToText into one process-wide result (one for each of the two functions), freeing the previous
// one first. Null frees the previous result and returns null. Main thread.
char* UnicodeToTextStatic(const char16_t* text);
char* UnicodeToTextStatic2(const char16_t* text);

// The system text encoding: kTextEncodingUTF8.
TextEncoding GetSystemTextEncoding();

// A UTF-8 copy of text in one process-wide 512-byte buffer: at most 511 bytes, cut between whole
// characters. Null gives "". The result stays valid until the next call. Main thread.
const char* WideToUTF8Static(const char16_t* text);

// Rewrites count bytes of Windows Latin-1 text in place for Mac OS Roman: byte 145 becomes an
// apostrophe and bytes 192-255 their Mac OS Roman equivalents, except eight letters that Mac OS
// Roman lacks, which become ASCII look-alikes (208 D, 215 x, 221 Y, 222 P, 240 8, 247 /, 253 y, 254 p).
void LatinToMacRoman(uint8_t* bytes, size_t count);
