// Per-effect-type constants of the Sound Palette: how many values an effect of each type carries.
// No state; any thread.
#pragma once

#include <cstdint>

// Value slots an effect entry of the given type carries: 2 for types 0, 1, 8, 12, 14, 15, 17, 19, 20,
// 24 and 27 to 31, 1 for every other type (types above 31 included).
uint32_t DLEffectValueCount(uint32_t type);
