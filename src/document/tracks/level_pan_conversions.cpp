// Level and pan conversions (see level_pan_conversions.h). No state.
#include "document/tracks/level_pan_conversions.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales radians to degrees in both pan conversions, so each undoes the other up to rounding.
constexpr double kPi = 3.141592653589793;
constexpr double kFullPan = 32767.0;

// 10^(dB / 20) correctly rounded to f32 for dB = -30, -25, ..., +20 (index (dB + 30) / 5).
constexpr float kFiveDecibelGains[] = {
    0.0316227749f, 0.0562341325f, 0.100000001f, 0.177827939f, 0.316227764f, 0.562341332f,
    1.0f,          1.77827942f,   3.16227770f,  5.62341309f,  10.0f,
};

}  // namespace

float DecibelsToGain(float dB) {
    if (dB == 0.0f) return 1.0f;
    // Fractional levels and NaN skip to the power below. Infinities enter but fail both tests, so
    // they reach it too.
    if (dB == std::trunc(dB)) {
        if (dB == -200.0f) return 0.0f;
        if (dB >= -30.0f && dB <= 20.0f && std::fmod(dB, 5.0f) == 0.0f) {
            // -15 dB gives (-15 + 30) / 5 = 3, the entry 0.177827939.
            return kFiveDecibelGains[static_cast<int>(dB + 30.0f) / 5];
        }
    }
    return static_cast<float>(std::pow(10.0, static_cast<double>(dB) / 20.0));
}

float ShiftBySemitones(float value, float semitones) {
    return value * std::exp2(semitones / 12.0f);
}

double PanToAngle(int32_t pan) {
    const double ratio = std::clamp(static_cast<double>(pan) / kFullPan, -1.0, 1.0);
    // The arcsine is halved as it becomes degrees: a ratio of 1 gives pi / 2, hence 45.
    return std::asin(ratio) * 90.0 / kPi;
}

int32_t AngleToPan(double angle) {
    const float pan = static_cast<float>(std::sin(2.0 * angle * kPi / 180.0) * kFullPan);
    return static_cast<int32_t>(std::round(pan));
}

float DLGainFromDb(float value, float dB) {
    // Returning early for a zero value keeps it 0 even when the gain would be infinite.
    if (value == 0.0f || dB == 0.0f) return value;
    return value * DecibelsToGain(dB);
}
