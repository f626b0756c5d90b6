// Speed of the first analysis stages on one 44100 Hz mono block: the four-band split, one frame's
// peak map at two resolutions (transformed, not taken from the rings), one partial measurement and two
// measured one after the other or together.
// Sets up its own one-track run; prints Google Benchmark's timings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench_analysis_run.h"
#include "document/note_record.h"
#include "engine/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/peak_map.h"
#include "engine/analysis/sinusoid_measurement.h"
#include "engine/analysis/spectral_frames.h"

namespace {

// A prepared 44100 Hz run and block state holding a three-sine block.
struct BenchRun {
    std::unique_ptr<DLBlockState> state = std::make_unique<DLBlockState>();

    BenchRun() {
        PrepareBenchAnalysisRun(false);
        DLWorkerContextInit(state.get());
        float* input = state->bandSignals[0].slots[0];
        for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
            const double t = n / 44100.0;
            input[n] = static_cast<float>(3000.0 * std::sin(2 * M_PI * 440 * t) + 2000.0 * std::sin(2 * M_PI * 1000 * t) +
                                          1000.0 * std::sin(2 * M_PI * 5000 * t));
        }
    }
    ~BenchRun() {
        DLWorkerContextFree(state.get());
        DLFreeBandFilters();
    }
};

void SplitIntoBands(benchmark::State& bench) {
    BenchRun run;
    for (auto _ : bench) {
        DLSplitIntoBands(run.state.get());
        benchmark::DoNotOptimize(run.state->bandSignals[0].slots[4][100]);
    }
}
BENCHMARK(SplitIntoBands)->Unit(benchmark::kMicrosecond);

void FramePeakMap(benchmark::State& bench) {
    BenchRun run;
    DLFftPlan* plans[2] = {nullptr, nullptr};
    for (auto _ : bench) {
        DLClearSpectrumRings(run.state.get());
        DLMeasureFrameSpectrum(run.state.get(), 0, 40 * 512, plans);
        benchmark::DoNotOptimize(run.state->spectral[0].peakMap[40].amplitude);
    }
    DLFreeFftPlan(plans[0]);
    DLFreeFftPlan(plans[1]);
}
BENCHMARK(FramePeakMap)->Unit(benchmark::kMicrosecond);

void MeasurePartialOnBand(benchmark::State& bench) {
    BenchRun run;
    DLSplitIntoBands(run.state.get());
    for (auto _ : bench) {
        DLPartialRecord r{};
        r.frequency = 1000.0f;
        r.bandSelector = kChooseBandSelector;
        DLMeasureSampleRange(40, 1, r.frequency, &r.windowStart, &r.windowEnd);
        DLResetMeasureCache(run.state.get(), r.windowStart, r.windowEnd);
        DLMeasurePartial(run.state.get(), 40, &r, 1, 0, 0);
        benchmark::DoNotOptimize(r.amplitude);
    }
}
BENCHMARK(MeasurePartialOnBand)->Unit(benchmark::kMicrosecond);

// Two partials on one window of the input, measured one after the other (first argument 0) or together
// (1): alike (second argument 0: the phase pass reads each table entry once for both, as the
// segmentation's left and right partials) or two chirped probes of different centres (1, as the
// frequency refinement's pairs).
void MeasureTwoPartials(benchmark::State& bench) {
    const bool together = bench.range(0) != 0;
    const bool probes = bench.range(1) != 0;
    BenchRun run;
    DLSplitIntoBands(run.state.get());
    DLPartialRecord first{};
    first.frequency = 1000.0f;
    first.bandSelector = -1;
    DLMeasureSampleRange(40, 1, first.frequency, &first.windowStart, &first.windowEnd);
    DLPartialRecord second = first;
    if (probes) {
        second.frequency = 1004.0f;
        for (uint32_t j = 0; j < kPartialChangeFrames; ++j) {
            first.frequencyChanges[j] = 2e-7;
            second.frequencyChanges[j] = -1e-7;
        }
    }
    for (auto _ : bench) {
        DLPartialRecord a = first;
        DLPartialRecord b = second;
        DLResetMeasureCache(run.state.get(), a.windowStart, a.windowEnd);
        if (together) {
            DLMeasurePartialPair(run.state.get(), 40, &a, &b, 1, 0, 0);
        } else {
            DLMeasurePartial(run.state.get(), 40, &a, 1, 0, 0);
            DLMeasurePartial(run.state.get(), 40, &b, 1, 0, 0);
        }
        benchmark::DoNotOptimize(a.amplitude);
        benchmark::DoNotOptimize(b.amplitude);
    }
}
BENCHMARK(MeasureTwoPartials)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
