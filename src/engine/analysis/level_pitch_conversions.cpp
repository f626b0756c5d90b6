// Level and pitch conversions of the analysis (see level_pitch_conversions.h).
#include "engine/analysis/level_pitch_conversions.h"

#include <cmath>

float DLCompressAmplitude(float a) {
    if (!(a > 0.0f)) return 0.0f;
    const float power = static_cast<float>(std::pow(static_cast<double>(a / 32767.0f), 0.6020599913));
    return 32767.0f * power;
}
