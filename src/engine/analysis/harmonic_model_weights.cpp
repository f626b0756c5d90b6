// Weights and caps of the harmonic amplitude model (see harmonic_model_weights.h).
// Reads the mode settings of the run record it is given and the worker's peak buckets; no state of
// its own.
#include "engine/analysis/harmonic_model_weights.h"

#include <algorithm>

#include "engine/analysis/block_state.h"

void DLCapIsolatedHarmonics(const float* x, float* out, int32_t n) {
    if (n < 1) return;
    out[0] = x[0];
    // Odd indexes against the neighbour each side, even ones against two each side; the last index of
    // each parity has fewer above it.
    int32_t k = 1;
    for (; k + 1 < n; k += 2) out[k] = std::min(x[k], std::max(x[k - 1], x[k + 1]));
    if (k < n) out[k] = std::min(x[k], x[k - 1]);
    k = 2;
    for (; k + 2 < n; k += 2) {
        out[k] = std::min(x[k], std::max(std::max(std::max(x[k - 2], x[k - 1]), x[k + 1]), x[k + 2]));
    }
    if (k + 1 < n) out[k] = std::min(x[k], std::max(std::max(x[k - 2], x[k - 1]), x[k + 1]));
    else if (k < n) out[k] = std::min(x[k], std::max(x[k - 2], x[k - 1]));
}

float DLFrequencyWeight(const DLRunSettings& run, float f) {
    if (run.modeVoice || run.modeWide || run.modeLow) return 1.0f;
    if (f > 250.0f && f < 450.0f) return 0.5f;
    if (f >= 450.0f && f < 500.0f) return 0.7f;
    return 1.0f;
}

float DLHarmonicModelWeight(int32_t n, int32_t width, uint32_t flags, float f) {
    (void)width;
    if (flags & 1u) return 0.33333334f;
    if (n == 4 && f > 100.0f && f <= 150.0f) return 0.29f;
    if (n == 4 && f > 250.0f && f <= 300.0f) return 0.25f;
    if (n == 5 && f > 300.0f && f <= 350.0f) return 0.29f;
    if (n == 7 && f > 100.0f && f <= 200.0f) return 0.25f;
    if (n == 7 && f > 200.0f && f < 250.0f) return 0.29f;
    if (n == 8 && f > 70.0f && f < 150.0f) return 0.29f;
    if (n == 9 && f > 70.0f && f <= 100.0f) return 0.2f;
    if (n == 10 && f < 100.0f) return 0.2f;
    return n < 12 ? 0.36602542f : 0.18301271f;
}
