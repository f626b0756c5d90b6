// Compressed-scale amplitude sums (see amplitude_sums.h). Powers are taken in double precision.
#include "engine/analysis/amplitude_sums.h"

#include <cmath>

namespace {

constexpr double kExpandPower = 1.6609640475208238;  // log2(10) / 2
constexpr double kCompressPower = 0.6020599913;      // its inverse, log10(4)

double Expand(double a) { return std::pow(a, kExpandPower); }
double Compress(double e) { return std::pow(e, kCompressPower); }

}  // namespace

float DLAddAmplitude(float a, float b) {
    if (b <= 0.0f) return a;
    if (a <= 0.0f) return b;
    return static_cast<float>(Compress(Expand(a) + Expand(b)));
}

float DLSubtractAmplitude(float a, float b) {
    if (b >= a) {
        if (a <= 0.0f) return -b;
        return static_cast<float>(-Compress(Expand(b) - Expand(a)));
    }
    if (b <= 0.0f) return a;
    return static_cast<float>(Compress(Expand(a) - Expand(b)));
}
