// An unedited fep renders where it was heard: the export mix of the notes fepped from a tone burst, and
// from a mix of two overlapping notes, lines up with the input on the same sample (the cross-correlation
// peak within +-600 samples lies within one sample of lag 0), in every analysis mode. Half a frame of
// misplacement between the analysis and the mixer shows here as a lag of 256 samples.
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

constexpr uint32_t kAlignmentRate = 44100;
constexpr int32_t kMaxLag = 600;

struct BurstTone {
    double start;      // seconds
    double end;        // seconds
    double frequency;  // Hz
};

// Harmonics 1..4 at falling levels, with 5 ms fades.
double ToneValue(const std::vector<BurstTone>& tones, double t) {
    double x = 0.0;
    for (const BurstTone& tone : tones) {
        if (t < tone.start || t >= tone.end) continue;
        const double fade = std::min({1.0, (t - tone.start) / 0.005, (tone.end - t) / 0.005});
        const double levels[] = {8000.0, 4000.0, 2000.0, 1000.0};
        for (int h = 0; h < 4; ++h) x += fade * levels[h] * std::sin(2.0 * M_PI * tone.frequency * (h + 1) * t);
    }
    return x;
}

// The lag k (|k| <= kMaxLag) at which input[m + k] best matches render[m].
int32_t BestLag(const std::vector<double>& input, const std::vector<float>& render) {
    int32_t best = 0;
    double bestValue = -1e300;
    for (int32_t k = -kMaxLag; k <= kMaxLag; ++k) {
        double sum = 0.0;
        for (int64_t m = std::max(0, -k); m < static_cast<int64_t>(render.size()); ++m) {
            if (m + k >= static_cast<int64_t>(input.size())) break;
            sum += input[static_cast<size_t>(m + k)] * render[static_cast<size_t>(m)];
        }
        if (sum > bestValue) {
            bestValue = sum;
            best = k;
        }
    }
    return best;
}

struct AlignmentCase {
    const char* name;
    std::vector<BurstTone> tones;
    double seconds;
};

class UneditedFepRenderAlignment : public FepRunFixture {};

}  // namespace

TEST_F(UneditedFepRenderAlignment, TheRenderStartsOnTheInputsSampleInEveryMode) {
    const AlignmentCase cases[] = {
        {"tone burst", {{0.30, 1.10, 220.0}}, 1.5},
        {"two-note mix", {{0.20, 1.00, 220.0}, {0.50, 1.30, 330.0}}, 1.6},
    };
    const struct {
        const char* name;
        uint16_t mode;
    } modes[] = {{"first instrument kind", 65286}, {"instrument kind 0xFF01", 0xFF01},
                 {"instrument kind 0xFF03", 0xFF03}, {"eight voices", 8}, {"band notes only", 0}};
    for (const AlignmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWaveFormat layout;
        layout.rate = kAlignmentRate;
        layout.frames = static_cast<uint32_t>(c.seconds * kAlignmentRate);
        std::vector<double> input(layout.frames);
        for (uint32_t i = 0; i < layout.frames; ++i) input[i] = std::round(ToneValue(c.tones, static_cast<double>(i) / kAlignmentRate));
        const std::u16string path = WriteTestWave(std::string(c.name) + ".wav", layout, [&](uint32_t frame, uint32_t) {
            return static_cast<int32_t>(std::clamp(input[frame], -32768.0, 32767.0));
        });
        for (const auto& mode : modes) {
            SCOPED_TRACE(mode.name);
            std::vector<float> render;
            ASSERT_NO_FATAL_FAILURE(FepAndRenderUnedited(path, mode.mode, kAlignmentRate, layout.frames, &render));
            double level = 0.0;
            for (float x : render) level += static_cast<double>(x) * x;
            ASSERT_GT(level, 0.0) << "the render is silent";
            EXPECT_LE(std::abs(BestLag(input, render)), 1) << "the render is shifted against the input";
        }
    }
}
