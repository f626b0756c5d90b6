// Fixed numbers, bitmap row sizes, the tick wait, the circle and normal tables and Bezier flattening
// (see toolbox_routines.h). The tables are process-wide and written once by their Make function on the
// main thread; the tick wait reads the steady clock. Everything else keeps no state.
#include "platform/toolbox_routines.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

float CircleCosTable[12][48];
float CircleSinTable[12][48];
bool CircleTablesReady = false;
float NormalTables[8][513];
bool NormalTablesReady = false;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The 1/60-second tick count of the steady clock.
int64_t SixtiethTick() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count();
    return nanoseconds / (1000000000 / 60);
}

// value rounded up to a multiple of 4.
int32_t RoundUpToWord(int32_t value) {
    return (value + 3) / 4 * 4;
}

}  // namespace

Fixed FloatToFixed(float value) {
    const int32_t scaled = static_cast<int32_t>(static_cast<double>(value) * 65536.0 + 0.5);
    const uint32_t bits = static_cast<uint32_t>(scaled);
    return (bits << 16) | (bits >> 16);
}

float FixedToFloat(Fixed value) {
    const int16_t whole = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
    const uint16_t fraction = static_cast<uint16_t>(value >> 16);
    return static_cast<float>(whole + fraction / 65536.0);
}

int32_t BytesPerRow(int32_t widthPixels, int32_t bitsPerPixel) {
    const int32_t wholeBytes = (widthPixels + 7) / 8;
    switch (bitsPerPixel) {
        case 1:
            return RoundUpToWord(wholeBytes);
        case 4:
            // Kept as the drawing code has always sized 4-bit rows: a word per eight pixels.
            return wholeBytes * 4;
        case 8:
            return RoundUpToWord(widthPixels);
        case 24:
            return RoundUpToWord(widthPixels * 3);
        default:
            return 0;
    }
}

void WaitNextTick() {
    const int64_t start = SixtiethTick();
    while (SixtiethTick() == start) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void MakeCircleTables() {
    for (int32_t k = 1; k <= 12; ++k) {
        const int32_t points = 4 * k;
        for (int32_t i = 0; i < points; ++i) {
            const double angle = (i + 1) * 2.0 * kPi / points;
            CircleCosTable[k - 1][i] = static_cast<float>(std::cos(angle));
            CircleSinTable[k - 1][i] = static_cast<float>(std::sin(angle));
        }
    }
    CircleTablesReady = true;
}

void MakeNormalTables() {
    for (int32_t i = 0; i <= 512; ++i) {
        const double s = i / 512.0;
        const double a = std::atan2(1.0, s);
        const double b = std::atan2(s, 1.0);
        const double angles[4] = {kPi / 2 - a, a + kPi / 2, kPi / 2 - b, b + kPi / 2};
        for (int32_t j = 0; j < 4; ++j) {
            NormalTables[2 * j][i] = static_cast<float>(std::sin(angles[j]));
            NormalTables[2 * j + 1][i] = static_cast<float>(std::cos(angles[j]));
        }
    }
    NormalTablesReady = true;
}

int32_t CirclePointCount(int32_t radius, int32_t mode) {
    if (radius < 2) {
        return 4;
    }
    const int64_t factor = mode == 0 ? 1 : (mode == 2 ? 8 : 4);
    return static_cast<int32_t>(std::clamp<int64_t>(radius * factor, 4, 48));
}

void FlattenCubicBezier(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                        int32_t y3, std::vector<float>* points) {
    const double span = std::fabs(static_cast<double>(x3) - x0) / 4.0;
    const double step = 1.0 / std::min(span, 16.0);  // infinite for a zero span: nothing appended
    if (!(step <= 1.01)) {
        return;
    }
    for (double t = step; t <= 1.01; t += step) {
        const double u = 1.0 - t;
        const double b0 = u * u * u;
        const double b1 = 3.0 * t * u * u;
        const double b2 = 3.0 * t * t * u;
        const double b3 = t * t * t;
        const double x = b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3;
        const double y = b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3;
        points->push_back(static_cast<float>(x));
        points->push_back(static_cast<float>(-y));
    }
}
