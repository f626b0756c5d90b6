// Speed of the peak extraction and the fundamental selection on one 44100 Hz mono block holding a
// two-note chord of five harmonics each: the whole block's peaks (spectra, picking with refinement,
// bridging, clean-up), and the selection passes of one frame of those peaks. Sets up its own one-track
// run with four voices sought; prints Google Benchmark's timings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_analysis_run.h"
#include "document/notes/note_record.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_peaks.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/fundamental_selection.h"
#include "engine/analysis/spectral_frames.h"

namespace {

// A prepared 44100 Hz run with four voices sought and a block state holding the chord.
struct ChordRun {
    std::unique_ptr<DLBlockState> state = std::make_unique<DLBlockState>();

    ChordRun() {
        FepAnalysisMode = 4;
        PrepareBenchAnalysisRun(true);
        PrepareBenchWorker(state.get());
        float* input = state->bandSignals[0].slots[0];
        for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
            const double t = n / 44100.0;
            double v = 0.0;
            for (int h = 1; h <= 5; ++h) {
                v += 5000.0 / h * (std::sin(2 * M_PI * 196.0 * h * t) + std::sin(2 * M_PI * 293.66 * h * t));
            }
            input[n] = static_cast<float>(v);
        }
        DLSplitIntoBands(state.get());
    }
    ~ChordRun() {
        DLWorkerContextFree(state.get());
        DLFreeBandFilters();
    }
    void FindPeaks() {
        DLBlockTablesReset(state.get());
        DLClearSpectrumRings(state.get());
        DLFindBlockPeaks(state.get());
    }
};

void BlockPeaks(benchmark::State& bench) {
    ChordRun run;
    for (auto _ : bench) {
        run.FindPeaks();
        benchmark::DoNotOptimize(run.state->peakCounts[8]);
    }
}
BENCHMARK(BlockPeaks)->Unit(benchmark::kMillisecond);

void FrameSelection(benchmark::State& bench) {
    ChordRun run;
    run.FindPeaks();
    const int32_t frame = static_cast<int32_t>(run.state->firstFrame) + 8;
    const uint32_t count = run.state->peakCounts[8];
    const std::vector<DLSpectralPeak> found(DLFramePeakRow(run.state.get(), frame),
                                            DLFramePeakRow(run.state.get(), frame) + count);
    std::vector<DLSpectralPeak> peaks;
    std::vector<DLHarmonicGroup> groups(kMaxFrameGroups);
    for (auto _ : bench) {
        peaks = found;
        uint16_t groupCount = 0;
        DLSelectFundamentals(run.state.get(), peaks.data(), count, groups.data(), &groupCount, frame, nullptr, 0);
        benchmark::DoNotOptimize(groupCount);
    }
}
BENCHMARK(FrameSelection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
