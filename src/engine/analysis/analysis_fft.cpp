// Transform primitives of the analysis (see analysis_fft.h): real FFT plans over the platform's
// KISS FFT wrapper, the conjugate-symmetric completion of the forward transform and the 1/n scaling of
// the inverse. No shared state; a plan is used by one thread at a time.
#include "engine/analysis/analysis_fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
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

namespace {

using Cpx = std::complex<double>;

// The padded transform's tables, as the platform's transform makes its own for the half size h:
// twiddles e^(-2 pi i k / h) worked out by the same expression, and the stages factored the same way
// (fours first, then twos, then odd factors).
void MakePaddedTables(DLFftPlan* plan) {
    const size_t h = plan->size / 2;
    plan->halfTwiddles.resize(h);
    const double phinc = -2 * std::acos(static_cast<double>(-1)) / h;
    for (size_t i = 0; i < h; ++i) plan->halfTwiddles[i] = std::exp(Cpx(0, i * phinc));
    size_t n = h;
    size_t p = 4;
    do {
        while (n % p) {
            switch (p) {
                case 4: p = 2; break;
                case 2: p = 3; break;
                default: p += 2; break;
            }
            if (p * p > n) p = n;
        }
        n /= p;
        plan->radices.push_back(static_cast<uint32_t>(p));
        plan->remainders.push_back(static_cast<uint32_t>(n));
    } while (n > 1);
}

struct PaddedInput {
    const Cpx* values;  // the real input read as complex pairs
    size_t filled;      // pairs below this may be non-zero
};

// The radix-4 and radix-2 butterflies k of a stage from `from` to `to` (the platform transform's,
// forward, one butterfly after another).
#if defined(__SSE2__)
// A complex value as one pair of lanes (real, imaginary). Each lane takes the scalar code's operations
// on the same values in the same order: a product (a + bi)(c + di) is (ac - bd, ad + bc), and ac - bd
// is ac + (-bd) exactly; there is no fused multiply-add in this instruction set.
inline __m128d Load(const Cpx* z) { return _mm_loadu_pd(reinterpret_cast<const double*>(z)); }
inline void Store(Cpx* z, __m128d v) { _mm_storeu_pd(reinterpret_cast<double*>(z), v); }

inline __m128d Product(__m128d x, __m128d y) {
    const __m128d negateReal = _mm_set_pd(0.0, -0.0);
    const __m128d rr = _mm_mul_pd(x, _mm_unpacklo_pd(y, y));                     // (ac, bc)
    const __m128d ii = _mm_mul_pd(_mm_shuffle_pd(x, x, 1), _mm_unpackhi_pd(y, y));  // (bd, ad)
    return _mm_add_pd(rr, _mm_xor_pd(ii, negateReal));
}

// Two neighbouring butterflies at once in 256-bit registers on processors that have them: each complex
// value still one pair of lanes with the same operations as Product and the butterflies below (the
// target adds no fused multiply-add either).
#define KORVO_FFT_WIDE __attribute__((target("avx2")))

KORVO_FFT_WIDE inline __m256d LoadTwo(const Cpx* z) { return _mm256_loadu_pd(reinterpret_cast<const double*>(z)); }
KORVO_FFT_WIDE inline __m256d LoadTwo(const Cpx* a, const Cpx* b) { return _mm256_set_m128d(Load(b), Load(a)); }
KORVO_FFT_WIDE inline void StoreTwo(Cpx* z, __m256d v) { _mm256_storeu_pd(reinterpret_cast<double*>(z), v); }

KORVO_FFT_WIDE inline __m256d ProductTwo(__m256d x, __m256d y) {
    const __m256d negateReal = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    const __m256d rr = _mm256_mul_pd(x, _mm256_unpacklo_pd(y, y));
    const __m256d ii = _mm256_mul_pd(_mm256_permute_pd(x, 0x5), _mm256_unpackhi_pd(y, y));
    return _mm256_add_pd(rr, _mm256_xor_pd(ii, negateReal));
}

// Butterflies [from, to) two at a time; returns the first not done.
KORVO_FFT_WIDE size_t Butterflies4Two(Cpx* const out, const Cpx* tw, size_t fstride, size_t m, size_t from,
                                      size_t to) {
    const __m256d negateImaginary = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    size_t k = from;
    for (; k + 2 <= to; k += 2) {
        const size_t t = k * fstride;
        const size_t u = t + fstride;
        const __m256d s0 = ProductTwo(LoadTwo(out + k + m), LoadTwo(tw + t, tw + u));
        const __m256d s1 = ProductTwo(LoadTwo(out + k + 2 * m), LoadTwo(tw + t * 2, tw + u * 2));
        const __m256d s2 = ProductTwo(LoadTwo(out + k + 3 * m), LoadTwo(tw + t * 3, tw + u * 3));
        const __m256d x = LoadTwo(out + k);
        const __m256d s5 = _mm256_sub_pd(x, s1);
        const __m256d y = _mm256_add_pd(x, s1);
        const __m256d s3 = _mm256_add_pd(s0, s2);
        const __m256d d = _mm256_sub_pd(s0, s2);
        const __m256d s4 = _mm256_xor_pd(_mm256_permute_pd(d, 0x5), negateImaginary);
        StoreTwo(out + k + 2 * m, _mm256_sub_pd(y, s3));
        StoreTwo(out + k, _mm256_add_pd(y, s3));
        StoreTwo(out + k + m, _mm256_add_pd(s5, s4));
        StoreTwo(out + k + 3 * m, _mm256_sub_pd(s5, s4));
    }
    return k;
}

KORVO_FFT_WIDE size_t Butterflies2Two(Cpx* const out, const Cpx* tw, size_t fstride, size_t m, size_t from,
                                      size_t to) {
    size_t k = from;
    for (; k + 2 <= to; k += 2) {
        const __m256d t = ProductTwo(LoadTwo(out + m + k), LoadTwo(tw + k * fstride, tw + (k + 1) * fstride));
        const __m256d x = LoadTwo(out + k);
        StoreTwo(out + m + k, _mm256_sub_pd(x, t));
        StoreTwo(out + k, _mm256_add_pd(x, t));
    }
    return k;
}

bool WideButterflies() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
}

void Butterflies4(Cpx* const out, const Cpx* tw, size_t fstride, size_t m, size_t from, size_t to) {
    const __m128d negateImaginary = _mm_set_pd(-0.0, 0.0);
    if (to - from >= 2 && WideButterflies()) from = Butterflies4Two(out, tw, fstride, m, from, to);
    for (size_t k = from; k < to; ++k) {
        const __m128d s0 = Product(Load(out + k + m), Load(tw + k * fstride));
        const __m128d s1 = Product(Load(out + k + 2 * m), Load(tw + k * fstride * 2));
        const __m128d s2 = Product(Load(out + k + 3 * m), Load(tw + k * fstride * 3));
        const __m128d x = Load(out + k);
        const __m128d s5 = _mm_sub_pd(x, s1);
        const __m128d y = _mm_add_pd(x, s1);
        const __m128d s3 = _mm_add_pd(s0, s2);
        const __m128d d = _mm_sub_pd(s0, s2);
        // (re, im) -> (im, -re)
        const __m128d s4 = _mm_xor_pd(_mm_shuffle_pd(d, d, 1), negateImaginary);
        Store(out + k + 2 * m, _mm_sub_pd(y, s3));
        Store(out + k, _mm_add_pd(y, s3));
        Store(out + k + m, _mm_add_pd(s5, s4));
        Store(out + k + 3 * m, _mm_sub_pd(s5, s4));
    }
}

void Butterflies2(Cpx* const out, const Cpx* tw, size_t fstride, size_t m, size_t from, size_t to) {
    if (to - from >= 2 && WideButterflies()) from = Butterflies2Two(out, tw, fstride, m, from, to);
    for (size_t k = from; k < to; ++k) {
        const __m128d t = Product(Load(out + m + k), Load(tw + k * fstride));
        const __m128d x = Load(out + k);
        Store(out + m + k, _mm_sub_pd(x, t));
        Store(out + k, _mm_add_pd(x, t));
    }
}
#else
void Butterflies4(Cpx* const out, const Cpx* tw, size_t fstride, size_t m, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
        Cpx scratch[6];
        scratch[0] = out[k + m] * tw[k * fstride];
        scratch[1] = out[k + 2 * m] * tw[k * fstride * 2];
        scratch[2] = out[k + 3 * m] * tw[k * fstride * 3];
        scratch[5] = out[k] - scratch[1];
        out[k] += scratch[1];
        scratch[3] = scratch[0] + scratch[2];
        scratch[4] = scratch[0] - scratch[2];
        scratch[4] = Cpx(scratch[4].imag() * 1.0, -scratch[4].real() * 1.0);
        out[k + 2 * m] = out[k] - scratch[3];
        out[k] += scratch[3];
        out[k + m] = scratch[5] + scratch[4];
        out[k + 3 * m] = scratch[5] - scratch[4];
    }
}

void Butterflies2(Cpx* const out, const Cpx* tw, size_t fstride, size_t m, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
        const Cpx t = out[m + k] * tw[k * fstride];
        out[m + k] = out[k] - t;
        out[k] += t;
    }
}
#endif

// The stage's sub-transform of length radix x remainder whose input starts at pair `at` with stride
// fstride, written to out; only outputs below `low` and from length - high on are needed. A butterfly
// k writes outputs k, k + m, ..; it runs only when one of them is needed, and then needs output k of
// each sub-transform, so a sub-transform needs [0, min(low, m)) and [m - min(high, m), m).
void PaddedStage(const DLFftPlan& plan, const PaddedInput& input, size_t at, Cpx* out, size_t stage, size_t fstride,
                 size_t low, size_t high) {
    const size_t p = plan.radices[stage];
    const size_t m = plan.remainders[stage];
    if (m == 1) {
        for (size_t q = 0; q < p; ++q) {
            const size_t from = at + q * fstride;
            out[q] = from < input.filled ? input.values[from] : Cpx(0.0, 0.0);
        }
    } else {
        for (size_t q = 0; q < p; ++q) {
            PaddedStage(plan, input, at + q * fstride, out + q * m, stage + 1, fstride * p, std::min(low, m),
                        std::min(high, m));
        }
    }
    const Cpx* tw = plan.halfTwiddles.data();
    const size_t lowEnd = std::min(low, m);
    const size_t highStart = m - std::min(high, m);
    auto butterflies = p == 4 ? Butterflies4 : Butterflies2;
    if (lowEnd >= highStart) {
        butterflies(out, tw, fstride, m, 0, m);
    } else {
        butterflies(out, tw, fstride, m, 0, lowEnd);
        butterflies(out, tw, fstride, m, highStart, m);
    }
}

}  // namespace

void DLFftForwardMagnitudesPadded(double* out, const double* in, uint32_t filled, uint32_t n, uint32_t count,
                                  DLFftPlan* plan) {
    std::unique_ptr<DLFftPlan> own;
    plan = PlanFor(n, plan, &own);
    if (plan == nullptr) return;
    if (plan->radices.empty()) MakePaddedTables(plan);
    bool plain = filled % 2 != 0;
    for (uint32_t p : plan->radices) plain = plain || (p != 2 && p != 4);
    if (plain) {
        // Stages other than fours and twos (a length that is not a power of two) take the whole transform.
        std::vector<double> padded(n, 0.0);
        std::copy(in, in + std::min(filled, n), padded.begin());
        DLFftForwardMagnitudes(out, padded.data(), n, count, plan);
        return;
    }
    const size_t h = n / 2;
    count = std::min(count, n / 2 + 1);
    if (count == 0) return;
    // Bin k (0 < k < h) is made of outputs k and h - k of the half-size transform, bins 0 and h of output 0.
    const size_t reach = std::min<size_t>(count, h);
    Cpx* dst = reinterpret_cast<Cpx*>(out);
    const PaddedInput input{reinterpret_cast<const Cpx*>(in), static_cast<size_t>(std::min(filled, n)) / 2};
    PaddedStage(*plan, input, 0, dst, 0, 1, reach, reach - 1);

    // The split into the real input's bins as the platform transform makes it, for the bins kept.
    const Cpx* tw = plan->halfTwiddles.data();
    const double pi = std::acos(static_cast<double>(-1));
    const Cpx twiddleMul = std::exp(Cpx(0, -pi / h));
    const Cpx first = Cpx(dst[0].real() + dst[0].imag(), dst[0].real() - dst[0].imag());
    std::vector<Cpx>& bins = plan->paddedBins;
    bins.resize(count);
    for (size_t k = 0; k < count; ++k) {
        if (k == 0) {
            bins[k] = Cpx(first.real(), 0.0);
        } else if (k == h) {
            bins[k] = Cpx(first.imag(), 0.0);
        } else if (2 * k == h) {
            bins[k] = std::conj(dst[k]);
        } else {
            // The step j of the split writes bins j and h - j.
            const size_t j = 2 * k < h ? k : h - k;
            const Cpx w = 0.5 * Cpx(dst[j].real() + dst[h - j].real(), dst[j].imag() - dst[h - j].imag());
            const Cpx z = 0.5 * Cpx(dst[j].imag() + dst[h - j].imag(), -dst[j].real() + dst[h - j].real());
            const Cpx twiddle = j % 2 == 0 ? tw[j / 2] : tw[j / 2] * twiddleMul;
            bins[k] = 2 * k < h ? w + twiddle * z : std::conj(w - twiddle * z);
        }
    }
    for (size_t k = 0; k < count; ++k) {
        const double re = bins[k].real();
        const double im = bins[k].imag();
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
