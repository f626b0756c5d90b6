// Level and pitch conversions of the analysis (see level_pitch_conversions.h): decibel gains and the
// compression and expansion curves, evaluated with the stored data's mixed precision.
// Pure functions; any thread.
#include "engine/analysis/level_pitch_conversions.h"

#include <cmath>

float DLDecibelsToGainF(int32_t db) {
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

float DLCompressAmplitude(float a) {
    if (!(a > 0.0f)) return 0.0f;
    const float power = static_cast<float>(std::pow(static_cast<double>(a / 32767.0f), 0.6020599913));
    return 32767.0f * power;
}

float DLExpandLevelFraction(float x) {
    if (!(x > 0.0f)) return 0.0f;
    const float power = static_cast<float>(std::pow(static_cast<double>(x), 1.6609640475208238));
    return 32767.0f * power;
}
