// The correlation kernels: the 256-bit and 512-bit sets against the generic set on a table of windows (one to many
// groups of four, plain and chirp-like steps, accumulators near the wrap, sums carried in from an
// earlier run, samples with signed zeros and tiny values, two signals sharing accumulators or not, one
// signal against two sinusoids).
// Both sets must give the same bits in every sum, and the stored kernel (table values stored ahead in
// sample order) the bits of the shared kernel reading the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/harmonics/sine_table.h"
#include "engine/analysis/correlation_kernels.h"

namespace {

bool SameBits(const DLCorrelationSums& a, const DLCorrelationSums& b) {
    return std::memcmp(a.sine, b.sine, sizeof(a.sine)) == 0 && std::memcmp(a.cosine, b.cosine, sizeof(a.cosine)) == 0;
}

std::vector<float> Signal(uint32_t n, double f, uint32_t seed) {
    std::vector<float> x(n);
    uint32_t noise = seed;
    for (uint32_t i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        x[i] = static_cast<float>(0.4 * std::sin(f * i) + (static_cast<int32_t>(noise) >> 8) * 1e-9);
    }
    // Signed zeros, a denormal and a full-scale sample, where the window has room for them.
    if (n > 9) {
        x[1] = 0.0f;
        x[2] = -0.0f;
        x[5] = 1e-40f;
        x[9] = -32767.0f;
    }
    return x;
}

}  // namespace

TEST(CorrelationKernels, WideKernelsGiveTheGenericBits) {
    ASSERT_EQ(SineTableInit(), 1);
    const DLCorrelationKernels& generic = DLGenericCorrelationKernels();
    const DLCorrelationKernels* wide = DLWideCorrelationKernels();
    if (wide == nullptr) GTEST_SKIP() << "this processor has no 256-bit kernels";
    const DLCorrelationKernels* wide512 = DLWide512CorrelationKernels();

    struct Row {
        const char* name;
        uint32_t quads;
        uint64_t acc0;
        uint64_t acc1;
        uint64_t step0;
        uint64_t step1;
        bool carried;  // sums start from an earlier run's
    };
    const Row rows[] = {
        {"one group", 1, 0, 0, 0x2f00000000ull, 0x2f00000000ull, false},
        {"plain window", 276, 12345, 12345, 0x2e7d1234567ull, 0x2e7d1234567ull, false},
        {"different steps", 275, 77, 91, 0x2e7d1234567ull, 0x2e9d7654321ull, true},
        {"slow sinusoid", 386, 5, 5, 0x123456789ull, 0x123456789ull, true},
        {"accumulator near the wrap", 33, ~0ull - 3, ~0ull - 1000000, 0x7fff00000000ull, 0x7ffe00000000ull, false},
        {"step of half a turn", 17, 1ull << 40, 1ull << 41, 0x4000ull << 32, 0x3fffull << 32, true},
        {"frozen phase", 9, 0x1ull << 45, 0x1ull << 45, 0, 0, false},
        {"high band, odd groups", 275, 0x9e3779b97f4a7c15ull, 0x7f4a7c159e3779b9ull, 0x3a2b1c0d0e0f1ull << 8,
         0x2b1c0d0e0f1a3ull << 8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<float> x0 = Signal(4 * row.quads, 0.07, 1);
        const std::vector<float> x1 = Signal(4 * row.quads, 0.31, 2);
        DLCorrelationSums start0;
        DLCorrelationSums start1;
        if (row.carried) {
            for (uint32_t k = 0; k < 4; ++k) {
                start0.sine[k] = 0.1 * (k + 1);
                start0.cosine[k] = -0.3 * k;
                start1.sine[k] = -0.0;
                start1.cosine[k] = 1e300 * k;
            }
        }
        struct Pair {
            DLCorrelationSums a;
            DLCorrelationSums b;
        };
        const auto run = [&](const DLCorrelationKernels& set, uint32_t kernel) {
            Pair p{start0, start1};
            switch (kernel) {
            case 0: set.sine(x0.data(), row.quads, row.acc0, row.step0, &p.a); break;
            case 1: set.sineCosine(x0.data(), row.quads, row.acc0, row.step0, &p.a); break;
            case 2: set.sineCosineShared(x0.data(), x1.data(), row.quads, row.acc0, row.step0, &p.a, &p.b); break;
            case 5: {
                std::vector<float> values(DLStoredSineCosineFloats(4 * row.quads));
                DLStoreSineCosineRun(row.acc0, row.step0, 4 * row.quads, values.data());
                set.sineCosineStored(x0.data(), x1.data(), row.quads, values.data(), &p.a, &p.b);
                break;
            }
            case 6:
                // Both sinusoids against the very same samples, as a fit's probe pair reads them.
                set.sineCosineTwo(x0.data(), x0.data(), row.quads, row.acc0, row.acc1, row.step0, row.step1, &p.a,
                                  &p.b);
                break;
            case 3:
                set.sineTwo(x0.data(), x1.data(), row.quads, row.acc0, row.acc1, row.step0, row.step1, &p.a, &p.b);
                break;
            default:
                set.sineCosineTwo(x0.data(), x1.data(), row.quads, row.acc0, row.acc1, row.step0, row.step1, &p.a,
                                  &p.b);
                break;
            }
            return p;
        };
        const char* const kernelNames[] = {"sine", "sine and cosine", "shared", "two sines", "two sines and cosines",
                                           "two sines and cosines of one signal"};
        for (const uint32_t kernel : {0u, 1u, 2u, 3u, 4u, 6u}) {
            SCOPED_TRACE(kernelNames[kernel == 6 ? 5 : kernel]);
            const Pair expected = run(generic, kernel);
            for (const DLCorrelationKernels* set : {wide, wide512}) {
                if (set == nullptr) continue;
                SCOPED_TRACE(set == wide ? "256-bit set" : "512-bit set");
                const Pair got = run(*set, kernel);
                EXPECT_TRUE(SameBits(expected.a, got.a)) << "first signal's sums differ";
                EXPECT_TRUE(SameBits(expected.b, got.b)) << "second signal's sums differ";
            }
        }
        const Pair shared = run(generic, 2);
        for (const DLCorrelationKernels* set : {&generic, wide, wide512}) {
            if (set == nullptr) continue;
            SCOPED_TRACE(set == wide ? "stored, wide set" : set == wide512 ? "stored, 512-bit set" : "stored, generic set");
            const Pair got = run(*set, 5);
            EXPECT_TRUE(SameBits(shared.a, got.a)) << "first signal's sums differ";
            EXPECT_TRUE(SameBits(shared.b, got.b)) << "second signal's sums differ";
        }
    }
}

// A stored run holds, for sample i, the table sine and cosine at bits 32 to 46 of acc + i x step: the
// sines of a group of four first, then their cosines, the last group filled up with zeros. Lengths that
// end inside a group and accumulators that wrap check where the whole groups hand over to the rest.
TEST(CorrelationKernels, StoredRunHoldsEachSamplesTableValues) {
    ASSERT_EQ(SineTableInit(), 1);
    struct Row {
        const char* name;
        uint32_t samples;
        uint64_t acc;
        uint64_t step;
    };
    const Row rows[] = {
        {"one sample", 1, 0x123456789abull, 0x2e7d1234567ull},
        {"three samples", 3, 0, 0x2f00000000ull},
        {"one group and one", 5, 12345, 0x2e7d1234567ull},
        {"a window's length, wrapping", 1023, ~0ull - 1000000, 0x7fff00001234ull},
        {"whole groups, half a turn", 64, 1ull << 40, 0x4000ull << 32},
        {"frozen phase, two past a group", 10, 0x1ull << 45, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t floats = DLStoredSineCosineFloats(row.samples);
        std::vector<float> values(floats, 7.0f);
        DLStoreSineCosineRun(row.acc, row.step, row.samples, values.data());
        for (uint32_t i = 0; i < floats / 2; ++i) {
            const uint32_t group = i / 4;
            const uint32_t k = i % 4;
            float sine = 0.0f;
            float cosine = 0.0f;
            if (i < row.samples) {
                const uint32_t index = static_cast<uint32_t>((row.acc + i * row.step) >> 32) & (kSineTableSize - 1);
                sine = DLSineTable[index];
                cosine = DLSineTable[index + kSineTableSize / 4];
            }
            SCOPED_TRACE(i);
            EXPECT_EQ(std::memcmp(&values[8 * group + k], &sine, sizeof sine), 0);
            EXPECT_EQ(std::memcmp(&values[8 * group + 4 + k], &cosine, sizeof cosine), 0);
        }
    }
}
