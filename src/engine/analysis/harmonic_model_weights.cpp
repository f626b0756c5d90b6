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
