// The correlation kernels (see correlation_kernels.h): the generic set (two sums to an SSE2 register,
// or plain C++ without SSE2) and the 256-bit set, whose registers hold four sums each. Every lane adds
// the exact product of a float sample and a float table value (a double multiply of two floats rounds
// nothing) to its own sum in sample order, so the sets agree to the bit. Never built with contracted
// multiply-adds: the product is exact, but the sums' order is what keeps the notes repeatable.
#include "engine/analysis/correlation_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORVO_WIDE_KERNELS 1
#endif

#include "document/harmonics/sine_table.h"

namespace {

using CorrelationSums = DLCorrelationSums;

// The correlations below add sample i + k of each group of four to sums k (k = 0..3), each lane of a
// vector register rounding exactly as that sum would alone. A sample's table index is bits 32 to 46 of
// its accumulator, that is the top 15 bits of the accumulator shifted up by 17, which needs no mask.
constexpr uint32_t kIndexShift = 64 - 15;

#if defined(__SSE2__)
// The sine table as pairs: entry k holds sine k and cosine k (sine k + kSineTableSize / 4), so that one
// 8-byte load gives both values of a sample. Made once from DLSineTable, which never changes once made.
struct SineCosinePair {
    float sine;
    float cosine;
};

const SineCosinePair* SineCosinePairs() {
    static const SineCosinePair* const pairs = [] {
        static SineCosinePair table[kSineTableSize];
        for (uint32_t k = 0; k < kSineTableSize; ++k) {
            table[k] = {DLSineTable[k], DLSineTable[k + kSineTableSize / 4]};
        }
        return table;
    }();
    return pairs;
}

// The sine and cosine of the table entry that the accumulator's high bits (acc << 17) name, widened to
// one register: lane 0 the sine, lane 1 the cosine.
inline __m128d PairAt(const SineCosinePair* pairs, uint64_t high) {
    return _mm_cvtps_pd(
        _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&pairs[static_cast<uint32_t>(high >> kIndexShift)]))));
}

// Sample k's two sums as one register (lane 0 sine, lane 1 cosine), and back.
inline __m128d LoadSumPair(const CorrelationSums* sums, uint32_t k) { return _mm_setr_pd(sums->sine[k], sums->cosine[k]); }
inline void StoreSumPair(CorrelationSums* sums, uint32_t k, __m128d pair) {
    _mm_storel_pd(&sums->sine[k], pair);
    _mm_storeh_pd(&sums->cosine[k], pair);
}

// Adds x sin and (withCosine) x cos over `quads` groups of four samples from signal, two sums to a
// register; acc is the accumulator of the first sample.
template <bool withCosine>
void CorrelateQuads(const float* signal, uint32_t quads, uint64_t acc, uint64_t step, CorrelationSums* sums) {
    uint64_t high = acc << 17;
    const uint64_t highStep = step << 17;
    if constexpr (withCosine) {
        // Each sample's sine and cosine travel together: lane 0 the sine sum, lane 1 the cosine sum of
        // sample k of each group of four (k = 0..3), so every sum rounds as it would alone.
        const SineCosinePair* const pairs = SineCosinePairs();
        __m128d sc0 = LoadSumPair(sums, 0);
        __m128d sc1 = LoadSumPair(sums, 1);
        __m128d sc2 = LoadSumPair(sums, 2);
        __m128d sc3 = LoadSumPair(sums, 3);
        for (uint32_t q = 0; q < quads; ++q, signal += 4) {
            const uint64_t high1 = high + highStep;
            const uint64_t high2 = high1 + highStep;
            const uint64_t high3 = high2 + highStep;
            const __m128d p0 = PairAt(pairs, high);
            const __m128d p1 = PairAt(pairs, high1);
            const __m128d p2 = PairAt(pairs, high2);
            const __m128d p3 = PairAt(pairs, high3);
            high = high3 + highStep;
            sc0 = _mm_add_pd(sc0, _mm_mul_pd(_mm_set1_pd(signal[0]), p0));
            sc1 = _mm_add_pd(sc1, _mm_mul_pd(_mm_set1_pd(signal[1]), p1));
            sc2 = _mm_add_pd(sc2, _mm_mul_pd(_mm_set1_pd(signal[2]), p2));
            sc3 = _mm_add_pd(sc3, _mm_mul_pd(_mm_set1_pd(signal[3]), p3));
        }
        StoreSumPair(sums, 0, sc0);
        StoreSumPair(sums, 1, sc1);
        StoreSumPair(sums, 2, sc2);
        StoreSumPair(sums, 3, sc3);
    } else {
        const float* const sine = DLSineTable;
        __m128d s01 = _mm_loadu_pd(sums->sine);
        __m128d s23 = _mm_loadu_pd(sums->sine + 2);
        for (uint32_t q = 0; q < quads; ++q, signal += 4) {
            const uint64_t high1 = high + highStep;
            const uint64_t high2 = high1 + highStep;
            const uint64_t high3 = high2 + highStep;
            const uint32_t k0 = static_cast<uint32_t>(high >> kIndexShift);
            const uint32_t k1 = static_cast<uint32_t>(high1 >> kIndexShift);
            const uint32_t k2 = static_cast<uint32_t>(high2 >> kIndexShift);
            const uint32_t k3 = static_cast<uint32_t>(high3 >> kIndexShift);
            high = high3 + highStep;
            const __m128 x = _mm_loadu_ps(signal);
            const __m128 sv = _mm_setr_ps(sine[k0], sine[k1], sine[k2], sine[k3]);
            s01 = _mm_add_pd(s01, _mm_mul_pd(_mm_cvtps_pd(x), _mm_cvtps_pd(sv)));
            s23 = _mm_add_pd(s23, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), _mm_cvtps_pd(_mm_movehl_ps(sv, sv))));
        }
        _mm_storeu_pd(sums->sine, s01);
        _mm_storeu_pd(sums->sine + 2, s23);
    }
}
#else
template <bool withCosine>
void CorrelateQuads(const float* signal, uint32_t quads, uint64_t acc, uint64_t step, CorrelationSums* sums) {
    const float* const sine = DLSineTable;
    const float* const cosine = DLSineTable + kSineTableSize / 4;
    for (uint32_t q = 0; q < quads; ++q, signal += 4) {
        for (uint32_t k = 0; k < 4; ++k, acc += step) {
            const uint32_t index = static_cast<uint32_t>(acc >> 32) & (kSineTableSize - 1);
            sums->sine[k] += static_cast<double>(signal[k]) * sine[index];
            if constexpr (withCosine) sums->cosine[k] += static_cast<double>(signal[k]) * cosine[index];
        }
    }
}
#endif

#if defined(__SSE2__)
// CorrelateQuads<true> for two signals read at the same accumulators: each table pair is loaded once
// and multiplies both signals' samples, each signal's sums rounding as in its own correlation.
void CorrelateQuadsShared(const float* x0, const float* x1, uint32_t quads, uint64_t acc, uint64_t step,
                          CorrelationSums* sums0, CorrelationSums* sums1) {
    uint64_t high = acc << 17;
    const uint64_t highStep = step << 17;
    const SineCosinePair* const pairs = SineCosinePairs();
    __m128d a0 = LoadSumPair(sums0, 0);
    __m128d a1 = LoadSumPair(sums0, 1);
    __m128d a2 = LoadSumPair(sums0, 2);
    __m128d a3 = LoadSumPair(sums0, 3);
    __m128d b0 = LoadSumPair(sums1, 0);
    __m128d b1 = LoadSumPair(sums1, 1);
    __m128d b2 = LoadSumPair(sums1, 2);
    __m128d b3 = LoadSumPair(sums1, 3);
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4) {
        const uint64_t high1 = high + highStep;
        const uint64_t high2 = high1 + highStep;
        const uint64_t high3 = high2 + highStep;
        const __m128d p0 = PairAt(pairs, high);
        const __m128d p1 = PairAt(pairs, high1);
        const __m128d p2 = PairAt(pairs, high2);
        const __m128d p3 = PairAt(pairs, high3);
        high = high3 + highStep;
        a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_set1_pd(x0[0]), p0));
        b0 = _mm_add_pd(b0, _mm_mul_pd(_mm_set1_pd(x1[0]), p0));
        a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_set1_pd(x0[1]), p1));
        b1 = _mm_add_pd(b1, _mm_mul_pd(_mm_set1_pd(x1[1]), p1));
        a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_set1_pd(x0[2]), p2));
        b2 = _mm_add_pd(b2, _mm_mul_pd(_mm_set1_pd(x1[2]), p2));
        a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_set1_pd(x0[3]), p3));
        b3 = _mm_add_pd(b3, _mm_mul_pd(_mm_set1_pd(x1[3]), p3));
    }
    const __m128d a[4] = {a0, a1, a2, a3};
    const __m128d b[4] = {b0, b1, b2, b3};
    for (uint32_t k = 0; k < 4; ++k) {
        StoreSumPair(sums0, k, a[k]);
        StoreSumPair(sums1, k, b[k]);
    }
}

// CorrelateQuads<withCosine> for two signals with their own accumulators and steps, interleaved so that
// the two correlations' additions do not wait on each other.
template <bool withCosine>
void CorrelateQuadsTwo(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                       uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1);

template <>
void CorrelateQuadsTwo<true>(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                             uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    uint64_t high0 = acc0 << 17;
    uint64_t high1 = acc1 << 17;
    const uint64_t highStep0 = step0 << 17;
    const uint64_t highStep1 = step1 << 17;
    const SineCosinePair* const pairs = SineCosinePairs();
    __m128d a[4];
    __m128d b[4];
    for (uint32_t k = 0; k < 4; ++k) {
        a[k] = LoadSumPair(sums0, k);
        b[k] = LoadSumPair(sums1, k);
    }
    __m128d a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    __m128d b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4) {
        const __m128d p0 = PairAt(pairs, high0);
        const __m128d r0 = PairAt(pairs, high1);
        const __m128d p1 = PairAt(pairs, high0 + highStep0);
        const __m128d r1 = PairAt(pairs, high1 + highStep1);
        const __m128d p2 = PairAt(pairs, high0 + 2 * highStep0);
        const __m128d r2 = PairAt(pairs, high1 + 2 * highStep1);
        const __m128d p3 = PairAt(pairs, high0 + 3 * highStep0);
        const __m128d r3 = PairAt(pairs, high1 + 3 * highStep1);
        high0 += 4 * highStep0;
        high1 += 4 * highStep1;
        a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_set1_pd(x0[0]), p0));
        b0 = _mm_add_pd(b0, _mm_mul_pd(_mm_set1_pd(x1[0]), r0));
        a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_set1_pd(x0[1]), p1));
        b1 = _mm_add_pd(b1, _mm_mul_pd(_mm_set1_pd(x1[1]), r1));
        a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_set1_pd(x0[2]), p2));
        b2 = _mm_add_pd(b2, _mm_mul_pd(_mm_set1_pd(x1[2]), r2));
        a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_set1_pd(x0[3]), p3));
        b3 = _mm_add_pd(b3, _mm_mul_pd(_mm_set1_pd(x1[3]), r3));
    }
    a[0] = a0, a[1] = a1, a[2] = a2, a[3] = a3;
    b[0] = b0, b[1] = b1, b[2] = b2, b[3] = b3;
    for (uint32_t k = 0; k < 4; ++k) {
        StoreSumPair(sums0, k, a[k]);
        StoreSumPair(sums1, k, b[k]);
    }
}

template <>
void CorrelateQuadsTwo<false>(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                              uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    uint64_t high0 = acc0 << 17;
    uint64_t high1 = acc1 << 17;
    const uint64_t highStep0 = step0 << 17;
    const uint64_t highStep1 = step1 << 17;
    const float* const sine = DLSineTable;
    __m128d a01 = _mm_loadu_pd(sums0->sine);
    __m128d a23 = _mm_loadu_pd(sums0->sine + 2);
    __m128d b01 = _mm_loadu_pd(sums1->sine);
    __m128d b23 = _mm_loadu_pd(sums1->sine + 2);
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4) {
        const uint32_t j0 = static_cast<uint32_t>(high0 >> kIndexShift);
        const uint32_t j1 = static_cast<uint32_t>((high0 + highStep0) >> kIndexShift);
        const uint32_t j2 = static_cast<uint32_t>((high0 + 2 * highStep0) >> kIndexShift);
        const uint32_t j3 = static_cast<uint32_t>((high0 + 3 * highStep0) >> kIndexShift);
        const uint32_t k0 = static_cast<uint32_t>(high1 >> kIndexShift);
        const uint32_t k1 = static_cast<uint32_t>((high1 + highStep1) >> kIndexShift);
        const uint32_t k2 = static_cast<uint32_t>((high1 + 2 * highStep1) >> kIndexShift);
        const uint32_t k3 = static_cast<uint32_t>((high1 + 3 * highStep1) >> kIndexShift);
        high0 += 4 * highStep0;
        high1 += 4 * highStep1;
        const __m128 u = _mm_loadu_ps(x0);
        const __m128 v = _mm_loadu_ps(x1);
        const __m128 su = _mm_setr_ps(sine[j0], sine[j1], sine[j2], sine[j3]);
        const __m128 sv = _mm_setr_ps(sine[k0], sine[k1], sine[k2], sine[k3]);
        a01 = _mm_add_pd(a01, _mm_mul_pd(_mm_cvtps_pd(u), _mm_cvtps_pd(su)));
        b01 = _mm_add_pd(b01, _mm_mul_pd(_mm_cvtps_pd(v), _mm_cvtps_pd(sv)));
        a23 = _mm_add_pd(a23, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(u, u)), _mm_cvtps_pd(_mm_movehl_ps(su, su))));
        b23 = _mm_add_pd(b23, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), _mm_cvtps_pd(_mm_movehl_ps(sv, sv))));
    }
    _mm_storeu_pd(sums0->sine, a01);
    _mm_storeu_pd(sums0->sine + 2, a23);
    _mm_storeu_pd(sums1->sine, b01);
    _mm_storeu_pd(sums1->sine + 2, b23);
}
#else
void CorrelateQuadsShared(const float* x0, const float* x1, uint32_t quads, uint64_t acc, uint64_t step,
                          CorrelationSums* sums0, CorrelationSums* sums1) {
    CorrelateQuads<true>(x0, quads, acc, step, sums0);
    CorrelateQuads<true>(x1, quads, acc, step, sums1);
}

template <bool withCosine>
void CorrelateQuadsTwo(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                       uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    CorrelateQuads<withCosine>(x0, quads, acc0, step0, sums0);
    CorrelateQuads<withCosine>(x1, quads, acc1, step1, sums1);
}
#endif

// CorrelateQuadsShared with the table values read in sample order from a stored run.
void CorrelateQuadsStored(const float* x0, const float* x1, uint32_t quads, const float* values,
                          CorrelationSums* sums0, CorrelationSums* sums1) {
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4, values += 8) {
        for (uint32_t k = 0; k < 4; ++k) {
            const double sine = values[k];
            const double cosine = values[4 + k];
            sums0->sine[k] += static_cast<double>(x0[k]) * sine;
            sums0->cosine[k] += static_cast<double>(x0[k]) * cosine;
            sums1->sine[k] += static_cast<double>(x1[k]) * sine;
            sums1->cosine[k] += static_cast<double>(x1[k]) * cosine;
        }
    }
}

#if defined(KORVO_WIDE_KERNELS)
// The 256-bit kernels. A register holds the sums of samples 0 and 1 (or 2 and 3) of each group, sine
// and cosine side by side as the pairs come from the table, or the four sine sums of the sine-only
// kernels; the lanes add in the generic kernels' order.
#define KORVO_WIDE __attribute__((target("avx2")))
#define KORVO_WIDE_INLINE __attribute__((target("avx2"), always_inline)) inline

// The accumulators (shifted up by 17) of the four samples of a group, each advanced on its own by four
// steps a group, so that no sample's index waits on its neighbour's.
struct FourHighs {
    uint64_t h0;
    uint64_t h1;
    uint64_t h2;
    uint64_t h3;
    uint64_t step4;

    FourHighs(uint64_t acc, uint64_t step)
        : h0(acc << 17), h1((acc + step) << 17), h2((acc + 2 * step) << 17), h3((acc + 3 * step) << 17),
          step4((4 * step) << 17) {}
    void Next() {
        h0 += step4;
        h1 += step4;
        h2 += step4;
        h3 += step4;
    }
};

// The table pairs of two samples (high0, high1 = acc << 17) as four floats: sine 0, cosine 0, sine 1,
// cosine 1.
KORVO_WIDE_INLINE __m128 TwoPairs(const SineCosinePair* pairs, uint64_t high0, uint64_t high1) {
    const __m128d first = _mm_load_sd(reinterpret_cast<const double*>(&pairs[static_cast<uint32_t>(high0 >> kIndexShift)]));
    return _mm_castpd_ps(
        _mm_loadh_pd(first, reinterpret_cast<const double*>(&pairs[static_cast<uint32_t>(high1 >> kIndexShift)])));
}

// The table sines of four samples as four floats.
KORVO_WIDE_INLINE __m128 FourSines(const float* sine, uint64_t high0, uint64_t high1, uint64_t high2,
                                   uint64_t high3) {
    return _mm_setr_ps(sine[static_cast<uint32_t>(high0 >> kIndexShift)], sine[static_cast<uint32_t>(high1 >> kIndexShift)],
                       sine[static_cast<uint32_t>(high2 >> kIndexShift)], sine[static_cast<uint32_t>(high3 >> kIndexShift)]);
}

// Samples k and k + 1's sums (sine k, cosine k, sine k + 1, cosine k + 1), and back.
KORVO_WIDE_INLINE __m256d LoadSumQuad(const CorrelationSums* sums, uint32_t k) {
    return _mm256_setr_pd(sums->sine[k], sums->cosine[k], sums->sine[k + 1], sums->cosine[k + 1]);
}
KORVO_WIDE_INLINE void StoreSumQuad(CorrelationSums* sums, uint32_t k, __m256d v) {
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, v);
    sums->sine[k] = lanes[0];
    sums->cosine[k] = lanes[1];
    sums->sine[k + 1] = lanes[2];
    sums->cosine[k + 1] = lanes[3];
}

// Four samples widened with each one twice: (x0, x0, x1, x1) into *low, (x2, x2, x3, x3) into *high.
KORVO_WIDE_INLINE void TwiceEach(const float* x, __m256d* low, __m256d* high) {
    const __m128 v = _mm_loadu_ps(x);
    *low = _mm256_cvtps_pd(_mm_unpacklo_ps(v, v));
    *high = _mm256_cvtps_pd(_mm_unpackhi_ps(v, v));
}

KORVO_WIDE void WideSine(const float* signal, uint32_t quads, uint64_t acc, uint64_t step, CorrelationSums* sums) {
    FourHighs high(acc, step);
    const float* const sine = DLSineTable;
    __m256d s = _mm256_loadu_pd(sums->sine);
    for (uint32_t q = 0; q < quads; ++q, signal += 4) {
        const __m128 sv = FourSines(sine, high.h0, high.h1, high.h2, high.h3);
        high.Next();
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(signal)), _mm256_cvtps_pd(sv)));
    }
    _mm256_storeu_pd(sums->sine, s);
}

KORVO_WIDE void WideSineCosine(const float* signal, uint32_t quads, uint64_t acc, uint64_t step,
                               CorrelationSums* sums) {
    FourHighs high(acc, step);
    const SineCosinePair* const pairs = SineCosinePairs();
    __m256d s01 = LoadSumQuad(sums, 0);
    __m256d s23 = LoadSumQuad(sums, 2);
    for (uint32_t q = 0; q < quads; ++q, signal += 4) {
        const __m128 p01 = TwoPairs(pairs, high.h0, high.h1);
        const __m128 p23 = TwoPairs(pairs, high.h2, high.h3);
        high.Next();
        __m256d x01;
        __m256d x23;
        TwiceEach(signal, &x01, &x23);
        s01 = _mm256_add_pd(s01, _mm256_mul_pd(x01, _mm256_cvtps_pd(p01)));
        s23 = _mm256_add_pd(s23, _mm256_mul_pd(x23, _mm256_cvtps_pd(p23)));
    }
    StoreSumQuad(sums, 0, s01);
    StoreSumQuad(sums, 2, s23);
}

KORVO_WIDE void WideSineTwo(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                            uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    FourHighs high0(acc0, step0);
    FourHighs high1(acc1, step1);
    const float* const sine = DLSineTable;
    __m256d a = _mm256_loadu_pd(sums0->sine);
    __m256d b = _mm256_loadu_pd(sums1->sine);
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4) {
        const __m128 su = FourSines(sine, high0.h0, high0.h1, high0.h2, high0.h3);
        const __m128 sv = FourSines(sine, high1.h0, high1.h1, high1.h2, high1.h3);
        high0.Next();
        high1.Next();
        a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(x0)), _mm256_cvtps_pd(su)));
        b = _mm256_add_pd(b, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(x1)), _mm256_cvtps_pd(sv)));
    }
    _mm256_storeu_pd(sums0->sine, a);
    _mm256_storeu_pd(sums1->sine, b);
}

// Two signals against two sinusoids' sines and cosines; with shared, both against the first sinusoid,
// each table pair read once for both signals; with oneSignal (x0 and x1 the same samples, as the probe
// pairs of a fit read them), each group of samples read and widened once for both sinusoids.
template <bool shared, bool oneSignal = false>
KORVO_WIDE void WideSineCosineBoth(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                                   uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    FourHighs high0(acc0, step0);
    FourHighs high1(acc1, step1);
    const SineCosinePair* const pairs = SineCosinePairs();
    __m256d a01 = LoadSumQuad(sums0, 0);
    __m256d a23 = LoadSumQuad(sums0, 2);
    __m256d b01 = LoadSumQuad(sums1, 0);
    __m256d b23 = LoadSumQuad(sums1, 2);
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4) {
        const __m256d p01 = _mm256_cvtps_pd(TwoPairs(pairs, high0.h0, high0.h1));
        const __m256d p23 = _mm256_cvtps_pd(TwoPairs(pairs, high0.h2, high0.h3));
        __m256d r01 = p01;
        __m256d r23 = p23;
        if constexpr (!shared) {
            r01 = _mm256_cvtps_pd(TwoPairs(pairs, high1.h0, high1.h1));
            r23 = _mm256_cvtps_pd(TwoPairs(pairs, high1.h2, high1.h3));
            high1.Next();
        }
        high0.Next();
        __m256d u01;
        __m256d u23;
        __m256d v01;
        __m256d v23;
        TwiceEach(x0, &u01, &u23);
        if constexpr (oneSignal) {
            v01 = u01;
            v23 = u23;
        } else {
            TwiceEach(x1, &v01, &v23);
        }
        a01 = _mm256_add_pd(a01, _mm256_mul_pd(u01, p01));
        b01 = _mm256_add_pd(b01, _mm256_mul_pd(v01, r01));
        a23 = _mm256_add_pd(a23, _mm256_mul_pd(u23, p23));
        b23 = _mm256_add_pd(b23, _mm256_mul_pd(v23, r23));
    }
    StoreSumQuad(sums0, 0, a01);
    StoreSumQuad(sums0, 2, a23);
    StoreSumQuad(sums1, 0, b01);
    StoreSumQuad(sums1, 2, b23);
}

KORVO_WIDE void WideSineCosineShared(const float* x0, const float* x1, uint32_t quads, uint64_t acc, uint64_t step,
                                     CorrelationSums* sums0, CorrelationSums* sums1) {
    WideSineCosineBoth<true>(x0, x1, quads, acc, acc, step, step, sums0, sums1);
}

KORVO_WIDE void WideSineCosineTwo(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                                  uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    if (x0 == x1) {
        WideSineCosineBoth<false, true>(x0, x1, quads, acc0, acc1, step0, step1, sums0, sums1);
    } else {
        WideSineCosineBoth<false>(x0, x1, quads, acc0, acc1, step0, step1, sums0, sums1);
    }
}

KORVO_WIDE void WideSineCosineStored(const float* x0, const float* x1, uint32_t quads, const float* values,
                                     CorrelationSums* sums0, CorrelationSums* sums1) {
    __m256d as = _mm256_loadu_pd(sums0->sine);
    __m256d ac = _mm256_loadu_pd(sums0->cosine);
    __m256d bs = _mm256_loadu_pd(sums1->sine);
    __m256d bc = _mm256_loadu_pd(sums1->cosine);
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4, values += 8) {
        const __m256d sine = _mm256_cvtps_pd(_mm_loadu_ps(values));
        const __m256d cosine = _mm256_cvtps_pd(_mm_loadu_ps(values + 4));
        const __m256d u = _mm256_cvtps_pd(_mm_loadu_ps(x0));
        const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(x1));
        as = _mm256_add_pd(as, _mm256_mul_pd(u, sine));
        ac = _mm256_add_pd(ac, _mm256_mul_pd(u, cosine));
        bs = _mm256_add_pd(bs, _mm256_mul_pd(v, sine));
        bc = _mm256_add_pd(bc, _mm256_mul_pd(v, cosine));
    }
    _mm256_storeu_pd(sums0->sine, as);
    _mm256_storeu_pd(sums0->cosine, ac);
    _mm256_storeu_pd(sums1->sine, bs);
    _mm256_storeu_pd(sums1->cosine, bc);
}

#undef KORVO_WIDE_INLINE
#undef KORVO_WIDE

// The 512-bit kernels: the 256-bit set with the two-sine kernel (the amplitude passes of a pair) on
// registers of eight sums, the four of the first signal in the low half and the four of the second in
// the high half, the eight table sines of a group read by one gather, and the stored kernel on
// registers of a signal's four sine and four cosine sums. (The same for the two sines and
// cosines, eight table pairs a gather, was slower than the 256-bit kernel.)
#define KORVO_WIDE512 __attribute__((target("avx2,avx512f")))
// The compiler's 512-bit intrinsics start some results from deliberately undefined registers, which
// its own uninitialised-value warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// a x b lane by lane. A plain 512-bit multiply followed by an addition would be fused into one
// multiply-add where the processor has one; this form (rounding as the current mode says, as any
// multiply does) is never fused, so every product is rounded on its own as in the other sets.
__attribute__((target("avx2,avx512f"), always_inline)) inline __m512d Product(__m512d a, __m512d b) {
    return _mm512_mul_round_pd(a, b, _MM_FROUND_CUR_DIRECTION);
}

// Four samples of each signal widened to one register: a's in the low half, b's in the high half.
__attribute__((target("avx2,avx512f"), always_inline)) inline __m512d EightSamples(const float* a, const float* b) {
    return _mm512_cvtps_pd(_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1));
}

// All eight lanes of a gather's mask, made opaque to the compiler. A gather writes only the lanes its
// mask selects and keeps the rest of its destination, so the destination is an input too. Given a mask
// it knows to be full, the compiler drops the gather's zero source and gathers into whatever register
// is free, often the one the last group's product or sum left: every gather then waits for the one
// before it has been used. With the mask hidden, each gather starts from a register zeroed on the spot,
// which waits for nothing, and the gathers of successive groups overlap.
__attribute__((target("avx2,avx512f"), always_inline)) inline __m256 FullGatherMask() {
    __m256 mask = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    __asm__("" : "+x"(mask));
    return mask;
}

// The eight table sines that the accumulators (shifted up by 17) name, by one gather from a zeroed
// register.
__attribute__((target("avx2,avx512f"), always_inline)) inline __m256 EightSines(const float* sine, __m512i high,
                                                                                __m256 mask) {
    return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), sine, _mm512_cvtepi64_epi32(_mm512_srli_epi64(high, kIndexShift)),
                                    mask, 4);
}

KORVO_WIDE512 void Wide512SineTwo(const float* x0, const float* x1, uint32_t quads, uint64_t acc0, uint64_t acc1,
                                  uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    // Each lane's accumulator (shifted up by 17) advances by four of its signal's steps a group; two
    // groups are read ahead of their additions so that two gathers are in flight.
    const uint64_t step40 = (4 * step0) << 17;
    const uint64_t step41 = (4 * step1) << 17;
    const __m512i step = _mm512_setr_epi64(step40, step40, step40, step40, step41, step41, step41, step41);
    const __m512i twoSteps = _mm512_add_epi64(step, step);
    __m512i even = _mm512_setr_epi64(acc0 << 17, (acc0 + step0) << 17, (acc0 + 2 * step0) << 17,
                                     (acc0 + 3 * step0) << 17, acc1 << 17, (acc1 + step1) << 17,
                                     (acc1 + 2 * step1) << 17, (acc1 + 3 * step1) << 17);
    __m512i odd = _mm512_add_epi64(even, step);
    const float* const sine = DLSineTable;
    __m512d s = _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(sums0->sine)), _mm256_loadu_pd(sums1->sine), 1);
    const __m256 mask = FullGatherMask();
    uint32_t q = 0;
    for (; q + 2 <= quads; q += 2, x0 += 8, x1 += 8) {
        const __m256 t0 = EightSines(sine, even, mask);
        const __m256 t1 = EightSines(sine, odd, mask);
        even = _mm512_add_epi64(even, twoSteps);
        odd = _mm512_add_epi64(odd, twoSteps);
        s = _mm512_add_pd(s, Product(EightSamples(x0, x1), _mm512_cvtps_pd(t0)));
        s = _mm512_add_pd(s, Product(EightSamples(x0 + 4, x1 + 4), _mm512_cvtps_pd(t1)));
    }
    if (q < quads) {
        const __m256 t0 = EightSines(sine, even, mask);
        s = _mm512_add_pd(s, Product(EightSamples(x0, x1), _mm512_cvtps_pd(t0)));
    }
    _mm256_storeu_pd(sums0->sine, _mm512_castpd512_pd256(s));
    _mm256_storeu_pd(sums1->sine, _mm512_extractf64x4_pd(s, 1));
}

// A signal's sums as one register: the four sine sums in the low half, the four cosine sums in the high
// half, and back.
__attribute__((target("avx2,avx512f"), always_inline)) inline __m512d LoadSineCosineSums(const CorrelationSums* sums) {
    return _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_loadu_pd(sums->sine)), _mm256_loadu_pd(sums->cosine), 1);
}
__attribute__((target("avx2,avx512f"), always_inline)) inline void StoreSineCosineSums(CorrelationSums* sums,
                                                                                       __m512d v) {
    _mm256_storeu_pd(sums->sine, _mm512_castpd512_pd256(v));
    _mm256_storeu_pd(sums->cosine, _mm512_extractf64x4_pd(v, 1));
}

// Four samples widened, in both halves of a register.
__attribute__((target("avx2,avx512f"), always_inline)) inline __m512d FourSamplesTwice(const float* x) {
    const __m256d v = _mm256_cvtps_pd(_mm_loadu_ps(x));
    return _mm512_insertf64x4(_mm512_castpd256_pd512(v), v, 1);
}

// The stored kernel with each signal's eight sums in one register: a group's four sines and four
// cosines, stored side by side, are widened by one conversion and multiply both signals' samples.
KORVO_WIDE512 void Wide512SineCosineStored(const float* x0, const float* x1, uint32_t quads, const float* values,
                                           CorrelationSums* sums0, CorrelationSums* sums1) {
    __m512d a = LoadSineCosineSums(sums0);
    __m512d b = LoadSineCosineSums(sums1);
    for (uint32_t q = 0; q < quads; ++q, x0 += 4, x1 += 4, values += 8) {
        const __m512d table = _mm512_cvtps_pd(_mm256_loadu_ps(values));
        a = _mm512_add_pd(a, Product(FourSamplesTwice(x0), table));
        b = _mm512_add_pd(b, Product(FourSamplesTwice(x1), table));
    }
    StoreSineCosineSums(sums0, a);
    StoreSineCosineSums(sums1, b);
}

#pragma GCC diagnostic pop
#undef KORVO_WIDE512
#endif

}  // namespace

const DLCorrelationKernels& DLGenericCorrelationKernels() {
    static const DLCorrelationKernels kernels = {CorrelateQuads<false>,    CorrelateQuads<true>,
                                                 CorrelateQuadsShared,     CorrelateQuadsTwo<false>,
                                                 CorrelateQuadsTwo<true>, CorrelateQuadsStored};
    return kernels;
}

const DLCorrelationKernels* DLWideCorrelationKernels() {
#if defined(KORVO_WIDE_KERNELS)
    static const DLCorrelationKernels kernels = {WideSine,          WideSineCosine,    WideSineCosineShared,
                                                 WideSineTwo,       WideSineCosineTwo, WideSineCosineStored};
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported ? &kernels : nullptr;
#else
    return nullptr;
#endif
}

const DLCorrelationKernels* DLWide512CorrelationKernels() {
#if defined(KORVO_WIDE_KERNELS)
    static const DLCorrelationKernels kernels = {WideSine,       WideSineCosine,    WideSineCosineShared,
                                                 Wide512SineTwo, WideSineCosineTwo, Wide512SineCosineStored};
    static const bool supported = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("avx512f") != 0;
    return supported ? &kernels : nullptr;
#else
    return nullptr;
#endif
}

const DLCorrelationKernels& DLCorrelationKernelsInUse() {
    static const DLCorrelationKernels& kernels = DLWide512CorrelationKernels() != nullptr ? *DLWide512CorrelationKernels()
                                                 : DLWideCorrelationKernels() != nullptr ? *DLWideCorrelationKernels()
                                                                                         : DLGenericCorrelationKernels();
    return kernels;
}

void DLStoreSineCosineRun(uint64_t acc, uint64_t step, uint32_t samples, float* values) {
    const uint32_t groups = (samples + 3) / 4;
    uint32_t q = 0;
#if defined(__SSE2__)
    const SineCosinePair* const pairs = SineCosinePairs();
    // The whole groups: each sample's index from its own accumulator (shifted up by 17, as the kernels
    // keep it), so that no load waits on the one before.
    uint64_t high[4] = {acc << 17, (acc + step) << 17, (acc + 2 * step) << 17, (acc + 3 * step) << 17};
    const uint64_t step4 = (4 * step) << 17;
    for (; q < samples / 4; ++q, values += 8) {
        for (uint32_t k = 0; k < 4; ++k) {
            const SineCosinePair pair = pairs[static_cast<uint32_t>(high[k] >> kIndexShift)];
            values[k] = pair.sine;
            values[4 + k] = pair.cosine;
            high[k] += step4;
        }
    }
    acc += static_cast<uint64_t>(q) * 4 * step;
#endif
    for (; q < groups; ++q, values += 8) {
        for (uint32_t k = 0; k < 4; ++k, acc += step) {
            if (4 * q + k >= samples) {
                values[k] = 0.0f;
                values[4 + k] = 0.0f;
                continue;
            }
            const uint32_t index = static_cast<uint32_t>(acc >> 32) & (kSineTableSize - 1);
#if defined(__SSE2__)
            // One line of the pair table holds both values.
            const SineCosinePair pair = pairs[index];
            values[k] = pair.sine;
            values[4 + k] = pair.cosine;
#else
            values[k] = DLSineTable[index];
            values[4 + k] = DLSineTable[index + kSineTableSize / 4];
#endif
        }
    }
}
