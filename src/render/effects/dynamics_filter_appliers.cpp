// The dynamics and filter appliers (see dynamics_filter_appliers.h). No state.
#include "render/effects/dynamics_filter_appliers.h"

#include <cmath>

namespace {
constexpr uint32_t kLowPass = 10;
constexpr uint32_t kHighPass = 11;
}  // namespace

float PassFilterCutoff(uint32_t type, float value) {
    if (value == 0.0f) return 0.0f;
    if (type == kLowPass) return 10000.0f - 9980.0f * std::log10(1.0f + 9.0f * value / 100.0f);
    if (type == kHighPass) return 20.0f + 9980.0f * (std::pow(10.0f, value / 100.0f) - 1.0f) / 9.0f;
    return 0.0f;
}
