// An unedited fep renders at the level it was heard: the export mix of the notes fepped from a steady
// two-note mix (two tones with four harmonics each, overlapping for most of their length) has the
// input's power within 0.5 dB in the instrument modes, and so has steady noise, which every instrument
// mode leaves to band notes. A gain anywhere on the road (the analysis's amplitude scaling, band
// measurements that overlap, the overlap of the frame windows in the mixer, the mixer's gains) shows
// here as a louder or quieter render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "render/mixer.h"
#include "render/output_format.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

constexpr uint32_t kLevelRate = 44100;
constexpr double kLevelSeconds = 2.0;

// Two steady tones (220 Hz and 330 Hz, harmonic h at level / h) with 10 ms fades.
double TwoNoteValue(double t) {
    double x = 0.0;
    const struct {
        double start, end, frequency, level;
    } tones[] = {{0.0, 2.0, 220.0, 6000.0}, {0.2, 1.8, 330.0, 5000.0}};
    for (const auto& tone : tones) {
        if (t < tone.start || t >= tone.end) continue;
        const double fade = std::min({1.0, (t - tone.start) / 0.01, (tone.end - t) / 0.01});
        for (int h = 1; h <= 4; ++h) x += fade * tone.level / h * std::sin(2.0 * M_PI * tone.frequency * h * t);
    }
    return x;
}

class UneditedFepRenderLevel : public FepRunFixture {};

// Noise from a fixed linear congruential sequence, low-passed a little so that it is not all above the
// analysed range, with 10 ms fades.
std::vector<double> SteadyNoise(uint32_t frames) {
    std::vector<double> out(frames);
    uint32_t state = 12345u;
    double smooth = 0.0;
    for (uint32_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 2.0;
        smooth = 0.7 * smooth + 0.3 * white;
        const double t = static_cast<double>(i) / kLevelRate;
        const double fade = std::min({1.0, t / 0.01, (kLevelSeconds - t) / 0.01});
        out[i] = std::round(fade * 9000.0 * smooth);
    }
    return out;
}

struct LevelCase {
    const char* name;
    std::vector<double> (*input)(uint32_t frames);
    uint16_t mode;
};

std::vector<double> TwoNotes(uint32_t frames) {
    std::vector<double> out(frames);
    for (uint32_t i = 0; i < frames; ++i) out[i] = std::round(TwoNoteValue(static_cast<double>(i) / kLevelRate));
    return out;
}

}  // namespace

TEST_F(UneditedFepRenderLevel, SteadyMixesRenderAtTheInputsLevel) {
    // The unpitched band road (mode 0) keeps only the sound events it finds, so it renders quieter than
    // a steady input and is not held to the input's level here.
    const LevelCase cases[] = {
        {"two notes, the first instrument kind (its band notes carry the residual)", TwoNotes, 65286},
        {"two notes, instrument kind 0xFF01", TwoNotes, 0xFF01},
        {"two notes, instrument kind 0xFF03", TwoNotes, 0xFF03},
        {"two notes, eight voices", TwoNotes, 8},
        {"noise, the first instrument kind", SteadyNoise, 65286},
        {"noise, one voice (all of it band notes)", SteadyNoise, 1},
    };
    for (const LevelCase& level : cases) {
        SCOPED_TRACE(level.name);
        TestWaveFormat layout;
        layout.rate = kLevelRate;
        layout.frames = static_cast<uint32_t>(kLevelSeconds * kLevelRate);
        const std::vector<double> input = level.input(layout.frames);
        const std::u16string path = WriteTestWave("steady_mix.wav", layout, [&](uint32_t frame, uint32_t) {
            return static_cast<int32_t>(std::clamp(input[frame], -32768.0, 32767.0));
        });
        double inputPower = 0.0;
        for (double x : input) inputPower += x * x;
        std::vector<float> render;
        ASSERT_NO_FATAL_FAILURE(FepAndRenderUnedited(path, level.mode, kLevelRate, layout.frames, &render));
        double renderPower = 0.0;
        for (float x : render) renderPower += static_cast<double>(x) * x;
        ASSERT_GT(renderPower, 0.0) << "the render is silent";
        const double decibels = 10.0 * std::log10(renderPower / inputPower);
        EXPECT_LE(std::abs(decibels), 0.5) << "the unedited render is " << decibels << " dB against the input";
    }
}
