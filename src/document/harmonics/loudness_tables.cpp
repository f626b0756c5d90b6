// The engine's loudness and amplitude-to-decibel tables (see loudness_tables.h). The loudness table's
// storage is made on the first build and kept for the process.
#include "document/harmonics/loudness_tables.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

const DLLoudnessContourPoint DLLoudnessContour[kLoudnessContourRecords] = {
    {20, -217.2f, 3.669f, -0.00927f},  {25, -167.2f, 3.145f, -0.00782f},  {30, -135.7f, 2.801f, -0.00677f},
    {35, -113.2f, 2.538f, -0.00589f},  {40, -96.3f, 2.326f, -0.00514f},   {45, -83.2f, 2.155f, -0.00454f},
    {50, -73.0f, 2.021f, -0.00408f},   {55, -65.1f, 1.917f, -0.00371f},   {60, -58.7f, 1.835f, -0.00343f},
    {70, -49.1f, 1.722f, -0.00305f},   {80, -42.5f, 1.652f, -0.00285f},   {90, -37.4f, 1.603f, -0.00275f},
    {100, -33.5f, 1.570f, -0.00268f},  {120, -27.0f, 1.512f, -0.00260f},  {140, -22.7f, 1.473f, -0.00255f},
    {160, -19.4f, 1.444f, -0.00249f},  {180, -16.9f, 1.422f, -0.00245f},  {200, -14.7f, 1.404f, -0.00241f},
    {250, -10.8f, 1.362f, -0.00230f},  {300, -8.1f, 1.325f, -0.00218f},   {350, -6.1f, 1.290f, -0.00204f},
    {400, -4.7f, 1.259f, -0.00188f},   {600, -1.8f, 1.155f, -0.00116f},   {800, -0.5f, 1.064f, -0.00048f},
    {1000, 0.0f, 1.000f, 0.0f},        {1500, 1.4f, 0.944f, 0.00060f},    {2000, 3.3f, 0.924f, 0.00100f},
    {2500, 5.3f, 0.928f, 0.00118f},    {3000, 6.9f, 0.937f, 0.00120f},    {3500, 7.9f, 0.946f, 0.00113f},
    {4000, 7.9f, 0.954f, 0.00098f},    {4500, 7.1f, 0.963f, 0.00080f},    {5000, 5.3f, 0.973f, 0.00059f},
    {6000, -0.5f, 1.011f, 0.00014f},   {7000, -7.5f, 1.075f, -0.00035f},  {8000, -13.3f, 1.159f, -0.00089f},
    {9000, -16.5f, 1.242f, -0.00145f}, {10000, -16.8f, 1.314f, -0.00203f}, {11000, -14.8f, 1.377f, -0.00269f},
    {12000, -12.7f, 1.450f, -0.00350f}, {13000, -13.9f, 1.566f, -0.00454f}, {14000, -22.7f, 1.777f, -0.00591f},
    {15000, -43.0f, 2.146f, -0.00772f},
};

float* DLLoudnessTable = nullptr;
float DLAmplitudeDbTable[kAmplitudeDbEntries] = {};

namespace {

// Storage of DLLoudnessTable, made on the first build and kept for the process.
std::unique_ptr<float[]> loudnessStorage;

// The lowest and highest frequencies (Hz) that get a column; the contour ends at 15000 Hz.
constexpr uint32_t kFirstLoudnessColumn = 20;
constexpr uint32_t kLastLoudnessColumn = 14999;
// The floor of the level rows: row r is r dB below 0 dB, and the contour's level Lv counts up from here.
constexpr int32_t kLevelFloorDb = 90;

void FillLoudnessTable(float* table) {
    for (uint32_t row = 0; row < kLoudnessRows; ++row) {
        const float level = static_cast<float>(kLevelFloorDb - static_cast<int32_t>(row));  // Lv, 90 .. 0
        float* entries = table + static_cast<size_t>(row) * kLoudnessColumns;
        // The contour index only moves forward along a row, and stops at record 41 so that the upper
        // record (index + 1) is at most the last one.
        uint32_t index = 0;
        for (uint32_t column = kFirstLoudnessColumn; column <= kLastLoudnessColumn; ++column) {
            while (index <= kLoudnessContourRecords - 3 && column >= DLLoudnessContour[index + 1].hz) ++index;
            const DLLoudnessContourPoint& low = DLLoudnessContour[index];
            const DLLoudnessContourPoint& high = DLLoudnessContour[index + 1];
            const float f = static_cast<float>(column);
            const float below = static_cast<float>(high.hz) - f;  // weight of the lower record
            const float above = f - static_cast<float>(low.hz);   // weight of the upper record
            const float span = static_cast<float>(high.hz - low.hz);
            const float a = (below * low.a + above * high.a) / span;
            const float b = (below * low.b + above * high.b) / span;
            const float c = (below * low.c + above * high.c) / span;
            entries[column] = powf(10.0f, (a + b * level + c * level * level - level) / 20.0f);
        }
    }
}

void FillAmplitudeDbTable() {
    DLAmplitudeDbTable[0] = -90.0f;
    for (uint32_t i = 1; i < kAmplitudeDbEntries; ++i) {
        DLAmplitudeDbTable[i] = static_cast<float>(20.0 * std::log10(static_cast<double>(i) * (1.0 / 32768.0)));
    }
}

}  // namespace

bool DLBuildLoudnessTables() {
    FillAmplitudeDbTable();
    if (!loudnessStorage) {
        // Value-initialised, so the never-written columns below 20 Hz read 0.
        loudnessStorage.reset(new (std::nothrow) float[size_t{kLoudnessRows} * kLoudnessColumns]());
        if (!loudnessStorage) return false;
    }
    FillLoudnessTable(loudnessStorage.get());
    DLLoudnessTable = loudnessStorage.get();
    return true;
}
