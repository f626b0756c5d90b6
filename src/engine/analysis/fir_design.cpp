// Windowed-sinc FIR design (see fir_design.h): normalised low-passes, the high-pass as an impulse minus
// a low-pass, and their combination into the band kernels of the filter bank.
// Pure function; no state, any thread.
#include "engine/analysis/fir_design.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

double WindowValue(uint32_t window, uint32_t n, uint32_t order) {
    if (order == 0) return 1.0;
    const double x = 2.0 * kPi * n / order;
    if (window == 2) return 0.54 - 0.46 * std::cos(x);
    if (window == 1) return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    return 1.0;
}

// A windowed-sinc low-pass at cutoff f, normalised to a sum of 1.
void LowPass(double* h, uint32_t order, uint32_t window, double rate, double f) {
    const uint32_t middle = order / 2;
    const double w = 2.0 * kPi * f / rate;
    double sum = 0.0;
    for (uint32_t n = 0; n <= order; ++n) {
        if (n == middle) {
            h[n] = w;  // the limit of sin(w x) / x; both windows are 1 here
        } else {
            const double x = static_cast<double>(n) - static_cast<double>(middle);
            h[n] = std::sin(w * x) / x * WindowValue(window, n, order);
        }
        sum += h[n];
    }
    for (uint32_t n = 0; n <= order; ++n) h[n] /= sum;
}

}  // namespace

void DLDesignFir(uint32_t order, uint32_t window, double* h1, double* h2, double rate, double f1, double f2) {
    const uint32_t middle = order / 2;
    const bool below = rate / 2.0 > f1;
    if (below) {
        LowPass(h1, order, window, rate, f1);
    } else {
        for (uint32_t n = 0; n <= order; ++n) h1[n] = 0.0;
    }
    if (f2 == 0.0 || h2 == nullptr) return;
    // High-pass at f2 (unit impulse minus the low-pass), added to h1.
    LowPass(h2, order, window, rate, f2);
    for (uint32_t n = 0; n <= order; ++n) h2[n] = -h2[n];
    h2[middle] += 1.0;
    for (uint32_t n = 0; n <= order; ++n) h1[n] += h2[n];
    if (!below) return;
    for (uint32_t n = 0; n <= order; ++n) h1[n] = -h1[n];
    h1[middle] += 1.0;
}
