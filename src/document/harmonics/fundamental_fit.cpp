// Fitting functions of the fundamental search (see fundamental_fit.h).
#include "document/harmonics/fundamental_fit.h"

#include <algorithm>

#include "document/tracks/level_pitch_conversions.h"

namespace {

// Harmonics at or below this amplitude are too weak to place the fundamental (worked out once: the
// fits run hundreds of thousands of times a recording).
float StrongAmplitude() {
    static const float threshold = DLCompressAmplitude(16.0f) * 0.5f;
    return threshold;
}

}  // namespace

float HarmonicWeightedFundamental(const float* frequencies, const float* amplitudes, int32_t* usedCount) {
    const float threshold = StrongAmplitude();
    double weighted = 0.0;
    double weights = 0.0;
    int32_t used = 0;
    for (uint32_t i = 0; i < kFitHarmonics; ++i) {
        if (!(amplitudes[i] > threshold)) continue;
        weighted += static_cast<double>(amplitudes[i]) * frequencies[i] / (i + 1);
        weights += amplitudes[i];
        ++used;
    }
    if (used == 0) {
        for (uint32_t i = 0; i < kFitHarmonics; ++i) {
            if (amplitudes[i] == 0.0f) continue;
            weighted += static_cast<double>(amplitudes[i]) * frequencies[i] / (i + 1);
            weights += amplitudes[i];
        }
    }
    if (usedCount != nullptr) *usedCount = used;
    return static_cast<float>(weights != 0.0 ? weighted / weights : weighted);
}

float InharmonicityFit(float* fundamental, const float* frequencies, const float* amplitudes, bool constrain) {
    int32_t used = 0;
    const float weightedFundamental = HarmonicWeightedFundamental(frequencies, amplitudes, &used);
    return InharmonicityFitWeighted(weightedFundamental, used, fundamental, frequencies, amplitudes, constrain);
}

float InharmonicityFitWeighted(float weightedFundamental, int32_t used, float* fundamental, const float* frequencies,
                               const float* amplitudes, bool constrain) {
    const float threshold = StrongAmplitude();
    const float given = fundamental != nullptr ? *fundamental : 0.0f;
    const bool fitting = given == 0.0f;
    // A failed fit: a fundamental asked for gets the weighted one, and the string counts as harmonic.
    const auto failed = [&]() {
        if (fitting && fundamental != nullptr) *fundamental = weightedFundamental;
        return 0.0f;
    };

    int32_t required = weightedFundamental > 650.0f ? 3 : 4;
    if (weightedFundamental > 1000.0f && amplitudes[0] > threshold && amplitudes[1] + amplitudes[2] > threshold) {
        required = 2;
    }
    if (used < required) return failed();

    double f0 = given;
    bool known = !fitting;
    double sumWm2 = 0.0;  // sum W m^2
    double sumWm = 0.0;   // sum W m
    double sumNmf = 0.0;  // sum a^2 n m f'
    const int rounds = fitting ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        sumWm2 = sumWm = sumNmf = 0.0;
        double sumW = 0.0;   // sum W
        double sumNf = 0.0;  // sum a^2 n f'
        for (uint32_t i = 0; i < kFitHarmonics; ++i) {
            if (amplitudes[i] == 0.0f) continue;
            const double n = i + 1;
            const double a2 = static_cast<double>(amplitudes[i]) * amplitudes[i];
            const double w = a2 * n * n;
            const double m = n * n - 1.0;
            // Once a fundamental is known no partial is taken below its harmonic place.
            const double f = known ? std::max<double>(frequencies[i], f0 * n) : frequencies[i];
            sumWm2 += w * m * m;
            sumWm += w * m;
            sumNmf += a2 * n * m * f;
            sumW += w;
            sumNf += a2 * n * f;
        }
        if (fitting) {
            // Normal equations of f(n) = n f0 + n m (f0 B) in the unknowns f0 and f0 B.
            const double determinant = sumW * sumWm2 - sumWm * sumWm;
            if (determinant != 0.0) {
                f0 = (sumNf * sumWm2 - sumNmf * sumWm) / determinant;
                known = true;
            }
        }
    }
    const double denominator = f0 * sumWm2;
    if (denominator == 0.0) return failed();
    double b = (sumNmf - f0 * sumWm) / denominator;
    if (constrain) {
        if (b < 1.0 / (4433.1914 * 575.0)) return failed();
        const double ceiling = f0 < 90.0 ? 0.0 : 4e-6 * (f0 - 90.0) * (f0 - 90.0);
        if (b > ceiling) b = 0.0;
    }
    if (fitting && fundamental != nullptr) {
        *fundamental = b != 0.0 ? static_cast<float>(f0) : weightedFundamental;
    }
    return static_cast<float>(b);
}
