// Level fields of project files: a level is an i16 in 1/128 dB, held to -30 .. +30 dB when read.
// Relies on platform/byte_order_io.h. The file belongs to the calling thread.
#pragma once

#include <cstdint>
#include <cstdio>

// 30 dB in 1/128 dB: the largest level magnitude a file may give.
constexpr int16_t kLevelLimit128 = 3840;

// Holds a level in dB to -30 .. +30 and returns it in 1/128 dB, halves rounded away from zero.
int16_t LevelDecibelsTo128(double decibels);

// Reads an i16 level in 1/128 dB and returns it held to -30 .. +30 dB (5000 reads as 3840, -5000 as
// -3840).
int16_t ReadLevel128(FILE* file);
