// Layer levels as the mixer uses them: a level in 1/128 dB turned into a linear gain or into a
// loudness factor (doubling every 10 dB), each through an 801-entry table in quarter-decibel steps over
// -100..+100 dB. Levels of -30 dB and below are silence. The tables are built as the program starts
// and then only read, so the mixer, the playback path and the recognition workers may call both
// functions on their threads.
#pragma once

#include <cstdint>

// The level at and below which a layer is silent, 1/128 dB (-30 dB).
constexpr int32_t kSilentLayerLevel = -3840;

// The linear gain of a level: 1.0 for 0; 0.0 at or below -3840; otherwise dB = level / 128 clamped to
// [-100, 100] and the gain is table entry trunc((dB + 100) x 4 + 0.5), where entry i is
// 10^((i - 400) x 0.25 / 20) for i < 800 and entry 800 is 100000.
float LayerLevelToGain(int32_t level);

// The loudness factor of a level by the same lookup in a table whose entry i is 2^((i - 400) x 0.25 / 10)
// for i < 800 and entry 800 is 1024; 1.0 for 0 and 0.0 at or below -3840.
float LayerLevelToLoudness(int32_t level);
