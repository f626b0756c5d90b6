// The text form of a time in seconds that the editor's status texts, the FepList panel and the rulers
// show: "m:ss.fff" at a chosen precision, or the compact "Mm Ss". Relies on platform/wide_format.h.
// No state; safe on any thread.
#pragma once

#include <cstdint>

// Capacity of the destination of FormatTimeText, in 16-bit units (terminator included).
constexpr uint32_t kTimeTextCapacity = 64;

// Writes `time` (seconds) into destination (kTimeTextCapacity units). Negative times and -0 read as 0.
// compact: "%dm %ds" (minutes and whole seconds) when at least a minute, else "%ds".
// Otherwise precision 0..3 gives "%d:%02.0f", "%d:%04.1f", "%d:%05.2f" or "%d:%06.3f"; the seconds are
// rounded to the precision before the minutes are split off, so 59.96 s at precision 1 reads "1:00.0".
// A NaN time shows 0 minutes and "nan" seconds (padded to the field width). Returns 0 when the text was written; -1 for a
// precision outside 0..3 in the non-compact form, when the destination is left unchanged.
int32_t FormatTimeText(char16_t* destination, int32_t precision, bool compact, float time);
