// The engine's loudness table: gains by level and frequency from equal-loudness contours, built
// once at engine start-up and read-only afterwards (any thread may read it then).
#pragma once

#include <cstdint>

// Rows for 0 dB down to -90 dB, and whole-hertz columns (entries 20 to 14999 are filled).
constexpr uint32_t kLoudnessRows = 91;
constexpr uint32_t kLoudnessColumns = 15000;

// kLoudnessRows x kLoudnessColumns gains, row r for r dB below 0 dB, column f for f hertz:
// entry (r, f) is DLLoudnessTable[r * kLoudnessColumns + f]. Null until built.
// Interim: never built yet, so it stays null and loudness weights read as 0.
extern float* DLLoudnessTable;
