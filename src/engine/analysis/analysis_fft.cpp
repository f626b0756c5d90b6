// Transform primitives of the analysis (see analysis_fft.h): real FFT plans over the platform's
// KISS FFT wrapper, the conjugate-symmetric completion of the forward transform and the 1/n scaling of
// the inverse. No shared state; a plan is used by one thread at a time.
#include "engine/analysis/analysis_fft.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

DLFftPlan* MakePlan(uint32_t n) {
    if (n < 2 || (n & 1u) != 0) return nullptr;
    DLFftPlan* made = new (std::nothrow) DLFftPlan();
    if (made == nullptr) return nullptr;
    if (!made->plan.Create(n)) {
        delete made;
        return nullptr;
    }
    made->size = n;
    return made;
}

// The plan to transform n points with: the caller's when it fits, else one made here and kept in own
// (nullptr when none can be made).
DLFftPlan* PlanFor(uint32_t n, DLFftPlan* plan, std::unique_ptr<DLFftPlan>* own) {
    if (plan != nullptr && plan->size == n) return plan;
    own->reset(MakePlan(n));
    return own->get();
}

}  // namespace

DLFftPlan* DLNewFftPlan(uint32_t n) { return MakePlan(n); }

DLFftPlan* DLNewInverseFftPlan(uint32_t n) { return MakePlan(n); }

void DLFreeFftPlan(DLFftPlan* plan) { delete plan; }

void DLFftForward(double* out, const double* in, uint32_t n, DLFftPlan* plan) {
    std::unique_ptr<DLFftPlan> own;
    plan = PlanFor(n, plan, &own);
    if (plan == nullptr) return;
    // The plan writes bins 0 .. n / 2 (n + 2 doubles); the rest mirrors them.
    plan->plan.Forward(in, out);
    const uint32_t half = n / 2;
    for (uint32_t j = 0; j + 2 <= half; ++j) {
        const uint32_t to = half + 1 + j;
        const uint32_t from = half - 1 - j;
        out[2 * to] = out[2 * from];
        out[2 * to + 1] = -out[2 * from + 1];
    }
}

void DLFftForwardMagnitudes(double* out, const double* in, uint32_t n, uint32_t count, DLFftPlan* plan) {
    std::unique_ptr<DLFftPlan> own;
    plan = PlanFor(n, plan, &own);
    if (plan == nullptr) return;
    plan->plan.Forward(in, out);
    // Bin k's pair sits at 2k and 2k + 1, both read before slot k (k <= 2k) is written; two bins at a
    // time read slots 2k .. 2k + 3 before writing k and k + 1, which no later pair reads.
    count = std::min(count, n / 2 + 1);
    uint32_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= count; k += 2) {
        const __m128d a = _mm_loadu_pd(out + 2 * k);      // re k, im k
        const __m128d b = _mm_loadu_pd(out + 2 * k + 2);  // re k + 1, im k + 1
        const __m128d squaresA = _mm_mul_pd(a, a);
        const __m128d squaresB = _mm_mul_pd(b, b);
        const __m128d sums = _mm_add_pd(_mm_unpacklo_pd(squaresA, squaresB), _mm_unpackhi_pd(squaresA, squaresB));
        _mm_storeu_pd(out + k, _mm_sqrt_pd(sums));
    }
#endif
    for (; k < count; ++k) {
        const double re = out[2 * k];
        const double im = out[2 * k + 1];
        out[k] = std::sqrt(re * re + im * im);
    }
}

void DLFftInverse(double* out, const double* in, uint32_t n, DLFftPlan* plan) {
    std::unique_ptr<DLFftPlan> own;
    plan = PlanFor(n, plan, &own);
    if (plan == nullptr) return;
    plan->plan.Inverse(in, out);
    const double scale = 1.0 / static_cast<double>(n);
    for (uint32_t i = 0; i < n; ++i) out[i] *= scale;
}

void DLToPolar(double* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const double re = values[2 * i];
        const double im = values[2 * i + 1];
        values[2 * i] = std::sqrt(re * re + im * im);
        values[2 * i + 1] = std::atan2(im, re);
    }
}

void DLMultiplyArrays(double* out, const double* a, const double* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i];
}
