// Helpers shared by the measurement and synthesis files of the analysis: the 32.32 fixed-point phase
// accumulator over DLSineTable. A phase p radians is held as nearest(p x 32768 / (2 pi) x 2^32); the
// table index is bits 32 to 46, the cosine a quarter turn (8192 entries) on, read from the repeated
// quarter turn after the table. Never include this from
// another folder. Reads the sine table only; any thread once the table is made.
#pragma once

#include <cmath>
#include <cstdint>

#include "document/sine_table.h"

// Accumulator units per radian: 32768 / (2 pi) x 2^32.
constexpr double kPhaseUnitsPerRadian = kSineTableStepsPerRadian * 4294967296.0;
// 128 pi: added before conversion to make a phase non-negative.
constexpr double kPhaseLift = 402.1238596594935;

// nearest(radians x units), halves away from zero, wrapped into 64 bits.
inline uint64_t PhaseToAccumulator(double radians) {
    return static_cast<uint64_t>(std::llround(radians * kPhaseUnitsPerRadian));
}

inline float AccumulatorSine(uint64_t accumulator) {
    return DLSineTable[(accumulator >> 32) & (kSineTableSize - 1)];
}

inline float AccumulatorCosine(uint64_t accumulator) {
    return DLSineTable[((accumulator >> 32) & (kSineTableSize - 1)) + kSineTableSize / 4];
}
