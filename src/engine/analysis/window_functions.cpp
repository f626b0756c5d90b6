// Window generators of the analysis (see window_functions.h): Blackman-Harris, the Bessel I0 series
// and the Kaiser window built on it. Pure functions; no state, any thread.
// Nothing in the analysis path calls them; they are kept for trying other frame windows.
#include "engine/analysis/window_functions.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

void DLBlackmanHarrisWindow(double* w, uint32_t N) {
    if (N == 0) return;
    // N = 1 would divide by zero; the single point then takes the n = 0 value.
    const double span = N > 1 ? static_cast<double>(N - 1) : 1.0;
    for (uint32_t n = 0; n < N; ++n) {
        const double x = 2.0 * kPi * n / span;
        w[n] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    }
}

double DLBesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;  // (x / 2)^k / k!
    for (int k = 1; k <= 32; ++k) {
        term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

void DLKaiserWindow(double* w, uint32_t N, double beta) {
    if (N == 0) return;
    const uint32_t h = (N + 1) / 2;
    const double norm = DLBesselI0(beta);
    const double n2 = static_cast<double>(N) * N;
    for (uint32_t i = 0; i < h; ++i) {
        if ((N & 1u) != 0) {
            const double v = DLBesselI0(beta * std::sqrt(1.0 - 4.0 * i * i / n2)) / norm;
            w[h - 1 + i] = v;
            w[h - 1 - i] = v;
        } else {
            const double k = 2.0 * i + 1.0;
            const double v = DLBesselI0(beta * std::sqrt(1.0 - k * k / n2)) / norm;
            w[h + i] = v;
            w[h - 1 - i] = v;
        }
    }
}
