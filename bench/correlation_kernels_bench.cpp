// The correlation kernels alone: the generic set (wide 0) against the 256-bit set (wide 1) and the
// 512-bit set (wide 2, its own two-sine kernel), on a window
// of 1104 samples (276 groups of four), for each kernel of the set (0 sine, 1 sine and cosine, 2 two
// signals sharing the accumulators, 3 two sines, 4 two sines and cosines). far 0 steps about one table
// entry a sample (the table reads stay in the first-level cache), far 1 about 18 (a new cache line
// every sample, as for any sinusoid above about 60 Hz at 44.1 kHz), far 2 about 11 000 (a band in the
// upper range: the reads spread over the whole table), far 3 the band measurement's sweep of steps and
// phases (below).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "document/harmonics/sine_table.h"
#include "engine/analysis/correlation_kernels.h"

namespace {

constexpr uint32_t kQuads = 276;

const DLCorrelationKernels* KernelSet(int64_t wide) {
    SineTableInit();
    if (wide == 2) return DLWide512CorrelationKernels();
    return wide != 0 ? DLWideCorrelationKernels() : &DLGenericCorrelationKernels();
}

std::vector<float> Signal(float f) {
    std::vector<float> x(4 * kQuads);
    for (uint32_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.3 * std::sin(f * i) + 0.1 * std::sin(0.37 * i));
    return x;
}

void Kernel(benchmark::State& bench) {
    const DLCorrelationKernels* kernels = KernelSet(bench.range(0));
    if (kernels == nullptr) {
        bench.SkipWithError("no such kernels on this processor");
        return;
    }
    const std::vector<float> x0 = Signal(0.1f);
    const std::vector<float> x1 = Signal(0.13f);
    uint64_t step0 = bench.range(2) == 2 ? 0x2b1c0d0e0f1ull << 12 : bench.range(2) != 0 ? 0x1234567890ull : 0x123456789ull;
    uint64_t step1 = bench.range(2) == 2 ? 0x2c1c0d0e0f1ull << 12 : bench.range(2) != 0 ? 0x1334567890ull : 0x133456789ull;
    // far 3: the band measurement's run of passes, one window at each band frequency in turn (about
    // 21.5 Hz apart at 44.1 kHz, 463 of them), each at its own phases.
    uint32_t band = 0;
    uint64_t phase = 0x9e3779b97f4a7c15ull;
    for (auto _ : bench) {
        if (bench.range(2) == 3) {
            band = band % 463 + 1;
            step0 = static_cast<uint64_t>(21.533203125 * band / 44100.0 * 140737488355328.0);  // a turn is 2^47
            step1 = step0;
            phase = phase * 6364136223846793005ull + 1442695040888963407ull;
        }
        const uint64_t acc0 = bench.range(2) == 3 ? phase : 5;
        const uint64_t acc1 = bench.range(2) == 3 ? phase >> 7 : 7;
        DLCorrelationSums a;
        DLCorrelationSums b;
        switch (bench.range(1)) {
        case 0: kernels->sine(x0.data(), kQuads, 5, step0, &a); break;
        case 1: kernels->sineCosine(x0.data(), kQuads, 5, step0, &a); break;
        case 2: kernels->sineCosineShared(x0.data(), x1.data(), kQuads, 5, step0, &a, &b); break;
        case 3: kernels->sineTwo(x0.data(), x1.data(), kQuads, acc0, acc1, step0, step1, &a, &b); break;
        default: kernels->sineCosineTwo(x0.data(), x1.data(), kQuads, 5, 7, step0, step1, &a, &b); break;
        }
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(Kernel)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1, 2, 3}})->ArgNames({"wide", "kernel", "far"});

}  // namespace

BENCHMARK_MAIN();
