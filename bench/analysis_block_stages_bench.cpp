// Speed of analysis stages on one 44100 Hz mono block: the four-band split, one frame's peak map at two
// resolutions (transformed, not taken from the rings), one partial measurement and two measured one
// after the other or together, and the harmonic groups of a whole block of a seven-note chord with
// some noise (piano mode, the block's peaks found once).
// Sets up its own one-track run; prints Google Benchmark's timings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_analysis_run.h"
#include "document/notes/note_record.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_peaks.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/harmonic_groups.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/peak_map.h"
#include "engine/analysis/sinusoid_measurement.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/spectral_frames.h"
#include "engine/fepping_options.h"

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

// A block of seven slightly stretched piano-like notes (two octaves of a chord over a bass) with 24
// harmonics each and noise 60 dB down, in the piano mode; its peaks found once and kept.
struct ChordBlockRun {
    std::unique_ptr<DLBlockState> state = std::make_unique<DLBlockState>();
    uint16_t mode = FepAnalysisMode;
    std::vector<uint16_t> counts;
    std::vector<DLSpectralPeak> rows;

    ChordBlockRun() {
        FepAnalysisMode = 0xFF03;
        PrepareBenchAnalysisRun(true);
        PrepareBenchWorker(state.get());
        const double notes[] = {65.41, 130.81, 196.0, 261.63, 329.63, 392.0, 523.25};
        float* input = state->bandSignals[0].slots[0];
        uint32_t noise = 12345;
        for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
            const double t = n / 44100.0;
            double v = 0.0;
            for (const double f0 : notes) {
                for (int h = 1; h <= 24; ++h) {
                    const double f = h * f0 * std::sqrt(1.0 + 1e-4 * h * h);
                    if (f < 20000.0) v += 3000.0 / std::pow(h, 0.8) * std::sin(2 * M_PI * f * t + h);
                }
            }
            noise = noise * 1664525u + 1013904223u;
            v += 30.0 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
            input[n] = static_cast<float>(v);
        }
        DLSplitIntoBands(state.get());
        DLBlockTablesReset(state.get());
        DLClearSpectrumRings(state.get());
        DLFindBlockPeaks(state.get());
        counts.assign(state->peakCounts, state->peakCounts + state->tableFrames);
        rows.resize(static_cast<size_t>(state->tableFrames) * kMaxFramePeaks);
        for (uint32_t r = 0; r < state->tableFrames; ++r) {
            const DLSpectralPeak* row = DLFramePeakRow(state.get(), static_cast<int32_t>(state->firstFrame + r));
            std::copy(row, row + counts[r], rows.begin() + static_cast<ptrdiff_t>(r) * kMaxFramePeaks);
        }
    }
    ~ChordBlockRun() {
        DLWorkerContextFree(state.get());
        DLFreeBandFilters();
        FepAnalysisMode = mode;
    }
    // The block's peaks as found (the selection marks the peaks it uses) and no tracks.
    void Restore() {
        for (uint32_t r = 0; r < state->tableFrames; ++r) {
            DLSpectralPeak* row = DLFramePeakRow(state.get(), static_cast<int32_t>(state->firstFrame + r));
            std::copy(rows.begin() + static_cast<ptrdiff_t>(r) * kMaxFramePeaks,
                      rows.begin() + static_cast<ptrdiff_t>(r) * kMaxFramePeaks + counts[r], row);
            state->peakCounts[r] = counts[r];
        }
        state->trackCount = 0;
        DLPointPoolClear(&state->longPool);
        DLPointPoolClear(&state->shortPool);
    }
};

void BlockHarmonicGroups(benchmark::State& bench) {
    ChordBlockRun run;
    uint64_t groups = 0;
    for (auto _ : bench) {
        run.Restore();
        DLBuildHarmonicGroups(run.state.get(), false);
        for (uint32_t r = 0; r < run.state->tableFrames; ++r) groups += run.state->groupCounts[r];
    }
    benchmark::DoNotOptimize(groups);
    bench.counters["groups a block"] =
        benchmark::Counter(static_cast<double>(groups) / static_cast<double>(bench.iterations()));
}
BENCHMARK(BlockHarmonicGroups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
