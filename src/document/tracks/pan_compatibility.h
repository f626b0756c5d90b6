// Whether two partials lie on compatible sides of a stereo source, from their pans.
// Pure function; any thread.
#pragma once

#include <cstdint>

// True when |a - b| < 28673 (a and b are i16 pan values widened to i32, -32767 left .. 32767 right).
bool DLValuesWithin28672(int32_t a, int32_t b);
