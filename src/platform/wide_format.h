// printf-style formatting into 16-bit buffers. fb_swprintf and its siblings walk the format themselves:
// literal text, "%c" and "%s" are copied as 16-bit units, and every numeric conversion is handed, with
// its directive as written, to the C library's wide formatter. Output is capped at
// min(capacity, 511) units with the terminator. No shared state: any thread; the message about an
// unsupported conversion is shown on the main task only (platform/message_box.h).
#pragma once

#include <cstdarg>
#include <cstddef>

// Longest output of the formatter, in units, the terminator included.
constexpr size_t kWideFormatLimit = 511;

// Formats into destination, which holds capacity units; always returns 0.
//
// Conversions: d, i, o take a signed 32-bit integer; u, x, X an unsigned 32-bit integer, or a 64-bit
// one when the directive holds two or more length markers ("l" or "L", as in "%llx"); e, E, f, F,
// g, G a double; p a pointer -- all formatted by the C library with the flags, width and precision
// written. c takes one 16-bit unit (passed as an int) and s a 16-bit string; both are copied whole,
// with flags, width and precision ignored ("%ls" is "%s"). "%%" gives "%"; so does a "%" met inside a
// directive. Any other conversion letter ("n", "S", "C", "h", "z", "j", "a", ...) shows
// "Unsupported Format passed in to fb_swprintf", skips one pointer-sized argument and leaves the
// directive's text in the output. A format that ends inside a directive keeps that text.
// Each conversion takes exactly one argument, so a "*" width or precision and a "N$" argument position
// are left out of the directive handed to the C library.
// The output is min(capacity, 511) units at most, the terminator included: text past that is dropped,
// and the result is always terminated unless capacity is 0, when nothing is written.
int fb_swprintf(char16_t* destination, size_t capacity, const char16_t* format, ...);
// The same as fb_swprintf.
int fb_snwprintf(char16_t* destination, size_t capacity, const char16_t* format, ...);
// fb_swprintf with an argument list; always returns 0.
int fb_vswprintf(char16_t* destination, size_t capacity, const char16_t* format, va_list arguments);
// The formatter behind the three above.
void FormatWideV(char16_t* destination, size_t capacity, const char16_t* format, va_list arguments);

// Rewrites a format written for 16-bit "%s" and "%c" into the C library's wide form by inserting "l"
// after each "%" that is directly followed by "s" or "c" (an escaped "%%" is left alone). The rest of
// the string moves right one unit per insertion; insertion stops once the length reaches
// capacity - 1, so the terminator always fits.
void WidenFormatSpecs(char16_t* format, size_t capacity);
