// A note carrying a Delay, exported to a WAVE file: its echoes sound one Delay step apart after the
// note's own rendered onset, each 5 dB quieter than the one before, with silence between them, and the
// file's length covers the echoes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/notes/note_list.h"
#include "mixer_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_list_append.h"
#include "render/render_file.h"
#include "support/test_files.h"

namespace {

class DelayExport : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        dest = FreshTestFolder("delay_export") + "/echoes.wav";
    }
    std::string dest;
};

// First sample index at or after from whose magnitude exceeds threshold; -1 when none before to.
int64_t OnsetAfter(const std::vector<float>& mono, int64_t from, int64_t to, float threshold) {
    for (int64_t n = std::max<int64_t>(from, 0); n < to && n < static_cast<int64_t>(mono.size()); ++n) {
        if (std::fabs(mono[n]) > threshold) return n;
    }
    return -1;
}

}  // namespace

TEST_F(DelayExport, EchoesSoundAtTheDelayStepsBelowTheNote) {
    // 4/4 with 2 s bars: a Delay of note value 2 steps 0.25 s; two echoes.
    DLTracks[0].timeSigNumerator = 4;
    DLTracks[0].timeSigDenominator = 4;
    SetBars(0.0f, {2.0f, 4.0f});
    const float amp = 10000.0f;
    DLNote& note = AddSteadyNote(0.5f, 10, 440.0f, amp);
    float values[2] = {2.0f, 2.0f};
    DLNoteData* body = note.part.body;
    ASSERT_GE(EffectListAppend(kEffectDelay, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                               values, true, -1.0f, -1.0f, -1.0f),
              0)
        << "the Delay could not be put on the note";

    const std::u16string path(dest.begin(), dest.end());
    ASSERT_EQ(FepRenderToWaveFile(path.c_str(), 48000, 1, 32, 0, nullptr), 1) << "the export failed";
    const std::vector<uint8_t> bytes = FileBytes(dest);
    ASSERT_GT(bytes.size(), 60u + 4u * 48000u) << "the WAVE file is too short to hold the echoes";
    std::vector<float> mono((bytes.size() - 60) / 4);
    std::memcpy(mono.data(), bytes.data() + 60, mono.size() * 4);

    const float full = amp / 32767.0f;
    const float threshold = 0.05f * full;
    const int64_t onset = OnsetAfter(mono, 0, static_cast<int64_t>(mono.size()), threshold);
    ASSERT_GE(onset, 0) << "the note did not sound";
    EXPECT_NEAR(onset, 24000, 480) << "the note itself does not start within a frame of 0.5 s";
    const int64_t step = 12000;  // 0.25 s
    const float expectedDb[] = {-5.0f, -10.0f};
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "first echo" : "second echo");
        const int64_t expected = onset + (k + 1) * step;
        // Between the note (or the previous echo) and this echo there is silence.
        const int64_t gapFrom = expected - step + 4800 + 480;
        EXPECT_EQ(OnsetAfter(mono, gapFrom, expected - 480, threshold), -1)
            << "sound in the gap before the echo";
        // The same fraction of this echo's own level marks its onset, as it marks the note's.
        const float echoThreshold = threshold * std::pow(10.0f, expectedDb[k] / 20.0f);
        const int64_t echo = OnsetAfter(mono, expected - 480, expected + 4800, echoThreshold);
        ASSERT_GE(echo, 0) << "the echo did not sound";
        EXPECT_NEAR(static_cast<double>(echo - onset), static_cast<double>((k + 1) * step), 24.0)
            << "the echo does not lie at its Delay step after the note's onset";
        const float peak = PeakOf(mono, static_cast<size_t>(echo + 480), static_cast<size_t>(echo + 4320));
        const float notePeak = PeakOf(mono, static_cast<size_t>(onset + 480), static_cast<size_t>(onset + 4320));
        EXPECT_NEAR(20.0f * std::log10(peak / notePeak), expectedDb[k], 0.3f) << "the echo has the wrong level";
    }
    EXPECT_EQ(OnsetAfter(mono, onset + 3 * step + 480, static_cast<int64_t>(mono.size()), threshold), -1)
        << "a third echo sounded";
}

namespace {

// The amplitude of the frequency in samples [from, to) (a single-bin transform).
double AmplitudeAt(const std::vector<float>& mono, size_t from, size_t to, double freq) {
    double re = 0.0;
    double im = 0.0;
    for (size_t n = from; n < to; ++n) {
        const double phase = 2.0 * 3.14159265358979323846 * freq * static_cast<double>(n) / 48000.0;
        re += mono[n] * std::cos(phase);
        im += mono[n] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(to - from);
}

}  // namespace

TEST_F(DelayExport, HarmonyVoicesSoundAtTheirIntervalsAndLevels) {
    DLTracks[0].timeSigNumerator = 4;
    SetBars(0.0f, {2.0f});
    const float amp = 10000.0f;
    struct Row { const char* name; float index; float levelDb; double voiceFreq; double voiceGain; };
    const Row kRows[] = {{"index 4 adds an octave up at its level", 4.0f, -6.0f, 880.0, std::pow(10.0, -6.0 / 20.0)},
                         {"index 1 adds an octave down", 1.0f, 0.0f, 220.0, 1.0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLTracks[0].noteLists[0].count = 0;
        DLNote& note = AddSteadyNote(0.5f, 50, 440.0f, amp);
        DLNoteData* body = note.part.body;
        float values[2] = {row.index, row.levelDb};
        ASSERT_GE(EffectListAppend(kEffectHarmony, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                   values, true, -1.0f, -1.0f, -1.0f),
                  0);
        const std::u16string path(dest.begin(), dest.end());
        ASSERT_EQ(FepRenderToWaveFile(path.c_str(), 48000, 1, 32, 0, nullptr), 1) << "the export failed";
        const std::vector<uint8_t> bytes = FileBytes(dest);
        std::vector<float> mono((bytes.size() - 60) / 4);
        std::memcpy(mono.data(), bytes.data() + 60, mono.size() * 4);
        // The middle of the note: 0.6 .. 0.9 s.
        const double own = AmplitudeAt(mono, 28800, 43200, 440.0);
        const double voice = AmplitudeAt(mono, 28800, 43200, row.voiceFreq);
        EXPECT_NEAR(own, amp / 32767.0, 0.05 * amp / 32767.0) << "the note itself does not sound at its level";
        EXPECT_NEAR(voice / own, row.voiceGain, 0.05) << "the Harmony voice is missing or at the wrong level";
        DLFreeNoteData(&note, 0);
    }
}
