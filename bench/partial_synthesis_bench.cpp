// Speed of the partial oscillator and of one harmonic layer's frame walk at 48000 Hz stereo: a 480-sample
// frame of one partial, and a 100-frame layer mixed as the playback mixer asks for it. A playback block
// mixes thousands of such layers, so the per-sample cost is what matters. Prints Google Benchmark's
// timings.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "render/harmonic_synthesis.h"
#include "render/output_format.h"

namespace {

constexpr int32_t kFrameSamples = 480;

void PartialFrame(benchmark::State& state) {
    SineTableInit();
    std::vector<float> left(4 * kFrameSamples), right(4 * kFrameSamples);
    float* out[2] = {left.data(), right.data()};
    const double phases[2] = {0.3, 1.2};
    for (auto _ : state) {
        DLAddPartialFrame(out, 4 * kFrameSamples, kFrameSamples, kFrameSamples, phases, 1000, 2, 1234.5f, 900.0f);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kFrameSamples);
}
BENCHMARK(PartialFrame);

void HarmonicLayer(benchmark::State& state) {
    SineTableInit();
    DLNumTracks = 1;
    DLCurrentTrack = 0;
    DLTracks[0].flags = kTrackSlotInUse;
    DLTracks[0].timeStep = 0.01;
    const int32_t frames = 100;
    DLNoteData body{};
    body.endFrame = frames;
    body.timeStep = 0.01f;
    uint8_t counts[kMaxHarmonics] = {1};
    if (NoteDataAllocate(&body, kFramesOfBody, 1, counts) == 0) return;
    body.harmonicCount = 1;
    body.harmonics[0]->harmonicNumber = 1;
    for (int32_t t = 0; t < frames; ++t) {
        body.pitch[t] = body.formant[t] = 440.0f;
        body.harmonics[0]->frequency[t] = 440.0f;
        body.harmonics[0]->amplitude[t] = 3000;
        DLPackPhasePair(&body.harmonics[0]->phase[t], 0.01 * t, 0.02 * t);
    }
    const int32_t length = (frames + 2) * kFrameSamples;
    std::vector<float> left(length), right(length);
    float* out[2] = {left.data(), right.data()};
    for (auto _ : state) {
        DLMixHarmonicLayer(out, &body, 0, kFrameSamples, 0, 0, length, 0, length, 0, 2, true, kFrameSamples / 2,
                           kFrameSamples);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * frames * kFrameSamples);
    DLNoteDataDestroy(&body);
}
BENCHMARK(HarmonicLayer);

}  // namespace

BENCHMARK_MAIN();
