// The dynamics and filter appliers of the effect engine: the cut-off frequency of the Low Pass and High
// Pass effects, which the palette's value texts show as well. No state and no dependencies; pure
// functions, any thread.
#pragma once

#include <cstdint>

// The cut-off in Hz of a Low Pass (10) or High Pass (11) value from 0 to 100: 0 for a value of 0; Low
// Pass 10000 - 9980 x log10(1 + 9 x value / 100), falling from 10000 Hz to 20 Hz; High Pass
// 20 + 9980 x (10^(value / 100) - 1) / 9, rising from 20 Hz to 10000 Hz. 0 for any other type.
float PassFilterCutoff(uint32_t type, float value);
