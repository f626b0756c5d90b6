// Whether two partials lie on compatible sides of a stereo source, from their pans.
// Pure function; any thread.
#pragma once

#include <cstdint>

// True when |a - b| < 28673 (a and b are i16 pan values widened to i32, -32767 left .. 32767 right).
// Inline: the candidate clean-up asks it of every pair of a frame's candidates.
inline bool DLValuesWithin28672(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return d < 28673 && d > -28673;
}
