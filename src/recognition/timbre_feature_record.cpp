// Timbre feature records (see timbre_feature_record.h).
#include "recognition/timbre_feature_record.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Weighs, compares and colours fixed-size feature records without keeping state. The overall
// distance runs through the features with a weight for each, while the component distance reports
// one raw difference and can also cover the per-harmonic values. The presence test and the colour
// read the records directly.
constexpr float kLeadingWeights[] = {0.5f, 400.0f, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f, 2.0f, 1.0f, 8.0f, 1.0f, 1.0f, 1.0f};
constexpr uint32_t kHarmonicComponent = 29;
constexpr uint32_t kPresentPrefixValues = 58;

float Feature(const TimbreFeatureRecord& r, uint32_t i) { return r.features[i][0]; }

uint8_t ColourComponent(double value) { return static_cast<uint8_t>(std::trunc(std::clamp(value, 48.0, 255.0))); }

}  // namespace

float TimbreFeatureWeight(uint32_t i) {
    // The table covers indices 0..12; the ranges below carry on from 13, so changing its length
    // shifts where 0.2 begins.
    if (i < std::size(kLeadingWeights)) return kLeadingWeights[i];
    if (i <= 25) return 0.2f;
    if (i == 26) return 0.1f;
    if (i == 27) return 1.0f;
    if (i == 28) return 20.0f;
    return 1.0f;
}

float TimbreFeatureDistance(const TimbreFeatureRecord& a, const TimbreFeatureRecord& b) {
    float sum = 0.0f;
    for (uint32_t i = 0; i < kTimbreFeatureCount; ++i) {
        sum += std::min(1.0f, std::fabs(Feature(a, i) - Feature(b, i))) * TimbreFeatureWeight(i);
    }
    // The divisor is the feature count, not the sum of the weights, so the result can exceed 1: a
    // difference of 0.01 in feature 1 alone gives 4 / 28, about 0.14.
    return sum / static_cast<float>(kTimbreFeatureCount);
}

float TimbreFeatureComponentDistance(const TimbreFeatureRecord& a, const TimbreFeatureRecord& b, uint32_t i) {
    if (i < kTimbreFeatureCount) return std::fabs(Feature(a, i) - Feature(b, i));
    if (i != kHarmonicComponent) return 0.0f;
    float sum = 0.0f;
    for (uint32_t k = 0; k < kTimbreFeatureHarmonics; ++k) sum += std::fabs(a.harmonics[0][k] - b.harmonics[0][k]);
    return sum;
}

// The arguments are not interchangeable: a is tested by its harmonics, b by its features first.
bool TimbreFeaturesPresent(const TimbreFeatureRecord& a, const TimbreFeatureRecord& b) {
    for (const auto& values : a.harmonics) {
        for (float v : values) {
            if (v != 0.0f) return true;
        }
    }
    uint32_t seen = 0;
    for (const auto& pair : b.features) {
        for (float v : pair) {
            if (v != 0.0f) return true;
            ++seen;
        }
    }
    // Reached only when the feature values of b are all zero, so seen is 56 and k takes 0 and 1.
    for (uint32_t k = 0; seen + k < kPresentPrefixValues; ++k) {
        if (b.harmonics[0][k] != 0.0f) return true;
    }
    return false;
}

RGBColor TimbreFeatureColour(const TimbreFeatureRecord& r) {
    // A feature 9 of 0.4 gives red 125. Green rises only for a negative feature 10, so -2 gives
    // 100 while zero or above stays at the floor of 48.
    return MakeRGBColor(ColourComponent((Feature(r, 9) - 0.15) * 500.0), ColourComponent(-50.0 * Feature(r, 10)),
                        ColourComponent(4.0 * Feature(r, 2)));
}
