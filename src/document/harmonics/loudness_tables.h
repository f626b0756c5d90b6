// The engine's two lookup tables: gains by level and frequency from equal-loudness contours, and the
// decibels of each 16-bit magnitude. Built once at engine start-up (DLBuildLoudnessTables) on the main
// thread before any analysis runs; read-only afterwards, so any thread may read them then.
#pragma once

#include <cstdint>

// Rows for 0 dB down to -90 dB, and whole-hertz columns (entries 20 to 14999 are filled).
constexpr uint32_t kLoudnessRows = 91;
constexpr uint32_t kLoudnessColumns = 15000;
// Entries of DLAmplitudeDbTable: one per 16-bit magnitude 0..32767.
constexpr uint32_t kAmplitudeDbEntries = 32768;
// Records of DLLoudnessContour.
constexpr uint32_t kLoudnessContourRecords = 43;

// One point of the equal-loudness contour: at frequency hz, a level of Lv dB (0..90 above the floor)
// sounds as loud as a + b Lv + c Lv^2 dB at 1000 Hz.
struct DLLoudnessContourPoint {
    uint16_t hz;
    float a;
    float b;
    float c;
};

// The contour from 20 Hz to 15000 Hz, in rising frequency.
extern const DLLoudnessContourPoint DLLoudnessContour[kLoudnessContourRecords];

// kLoudnessRows x kLoudnessColumns gains, row r for r dB below 0 dB, column f for f hertz:
// entry (r, f) is DLLoudnessTable[r * kLoudnessColumns + f]. Columns 0 to 19 stay 0. Null until built.
extern float* DLLoudnessTable;

// Decibels of a 16-bit magnitude i: 20 log10(i / 32768); entry 0 holds -90. Zero until built.
extern float DLAmplitudeDbTable[kAmplitudeDbEntries];

// Fills DLLoudnessTable (making its storage on the first call; later calls refill it in place) and
// DLAmplitudeDbTable. Returns false, leaving DLLoudnessTable as it was, when the loudness table's
// storage (about 5.5 MB) cannot be made; the decibel table is filled in either case. Main thread,
// before any analysis worker runs; the engine start-up calls it once.
bool DLBuildLoudnessTables();
