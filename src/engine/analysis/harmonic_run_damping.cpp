// Flat-run damping of harmonic levels (see harmonic_run_damping.h).
#include "engine/analysis/harmonic_run_damping.h"

#include <algorithm>
#include <cmath>

namespace {

bool Close(float value, float reference) {
    if (std::fabs(value - reference) <= kFlatRunLevelSpan) return true;
    const float low = std::min(value, reference);
    const float high = std::max(value, reference);
    return low > 0.0f && high / low <= kFlatRunLevelRatio;
}

// The last close position of the run from k in steps of s; k when the run is empty.
uint32_t RunEnd(const float* levels, uint32_t n, uint32_t k, uint32_t s) {
    uint32_t last = k;
    bool outlierPassed = false;
    for (uint32_t j = k + s; j < n;) {
        if (Close(levels[j], levels[k])) {
            last = j;
            j += s;
        } else if (s == 1 && !outlierPassed && j + 1 < n && Close(levels[j + 1], levels[k])) {
            outlierPassed = true;
            last = j + 1;
            j += 2;
        } else {
            break;
        }
    }
    return last;
}

}  // namespace

void DLDampFlatHarmonicRuns(float* levels, uint32_t n) {
    if (n < 10) return;
    for (uint32_t k = 3; k + 7 <= n; ++k) {
        for (uint32_t s = 1; s <= 2; ++s) {
            if (s == 2 && k % 2 != 0) break;
            const uint32_t last = RunEnd(levels, n, k, s);
            if (last <= k + 5) continue;
            const uint32_t to = last >= 13 ? n - 1 : last;
            const float decay = s == 1 ? kFlatRunDecay : kFlatRunDecay * kFlatRunDecay;
            float cap = levels[k];
            for (uint32_t j = k + s; j <= to; j += s) {
                cap *= decay;
                levels[j] = std::min(levels[j], cap);
            }
            break;  // the next k follows
        }
    }
}
