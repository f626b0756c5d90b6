// Helpers shared by the measurement and synthesis files of the analysis: the 32.32 fixed-point phase
// accumulator over DLSineTable. A phase p radians is held as nearest(p x 32768 / (2 pi) x 2^32); the
// table index is bits 32 to 46, the cosine a quarter turn (8192 entries) on, read from the repeated
// quarter turn after the table. Never include this from another folder of the program (its tests
// aside). Reads the sine table only; any thread once the table is made.
#pragma once

#include <cmath>
#include <cstdint>

#include "document/harmonics/sine_table.h"

// Accumulator units per radian: 32768 / (2 pi) x 2^32.
constexpr double kPhaseUnitsPerRadian = kSineTableStepsPerRadian * 4294967296.0;
// 128 pi: added before conversion to make a phase non-negative.
constexpr double kPhaseLift = 402.1238596594935;

// nearest(radians x units), halves away from zero, wrapped into 64 bits: the integer std::llround gives
// for every input. Below 2^52 units (every phase and step of a measurement) it is worked out inline: the
// truncation moved one away from zero when the part cut off is a half or more (whole +- 0.5 is exact
// there, so the comparisons round nothing); larger values, infinities and NaN go to std::llround.
inline uint64_t PhaseToAccumulator(double radians) {
    const double units = radians * kPhaseUnitsPerRadian;
    if (std::fabs(units) < 4503599627370496.0) {
        const int64_t whole = static_cast<int64_t>(units);
        const double truncated = static_cast<double>(whole);
        const int64_t up = units >= truncated + 0.5 ? 1 : 0;
        const int64_t down = units <= truncated - 0.5 ? 1 : 0;
        return static_cast<uint64_t>(whole + up - down);
    }
    return static_cast<uint64_t>(std::llround(units));
}

inline float AccumulatorSine(uint64_t accumulator) {
    return DLSineTable[(accumulator >> 32) & (kSineTableSize - 1)];
}

inline float AccumulatorCosine(uint64_t accumulator) {
    return DLSineTable[((accumulator >> 32) & (kSineTableSize - 1)) + kSineTableSize / 4];
}
