// A note of two partials (220 Hz and 880 Hz) exported to a WAVE file with a dynamics or filter effect on
// it: what the listener hears is measured from the file's samples, the level of each partial over the
// note's steady middle and the note's peak, against the same note exported without the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/notes/note_list.h"
#include "mixer_fixture.h"
#include "render/effects/effect_list_append.h"
#include "render/render_file.h"
#include "support/test_files.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr float kLevel = 5000.0f;

struct ExportCase {
    const char* name;
    uint32_t type;  // 0: no effect
    std::vector<float> values;
    double low, high;  // expected fraction of each partial's unaffected level
};

class DynamicsInExport : public MixerFixture, public ::testing::WithParamInterface<ExportCase> {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        dest = FreshTestFolder("dynamics_export") + "/note.wav";
    }

    // A note from 0.5 s lasting 0.5 s: harmonics at 220, 440, 660 and 880 Hz of which the first and the
    // last sound at kLevel.
    static DLNote& AddTwoPartialNote() {
        BodyPtr body = MakeBody(50, {1, 1, 1, 1}, false, 0.01f, 220.0f);
        for (uint32_t k = 0; k < 4; ++k) {
            DLHarmonicData* h = body->harmonics[k];
            const bool sounds = k == 0 || k == 3;
            for (int32_t t = 0; t < 50; ++t) {
                h->amplitude[t] = sounds ? static_cast<uint16_t>(kLevel) : 0;
                h->pan[t] = 0;
                h->frequency[t] = 220.0f * static_cast<float>(k + 1);
            }
            DLPackPhasePair(&h->phase[0], 0.0, 0.0);
        }
        NoteDataRefreshPhases(body.get(), false, nullptr, nullptr, 0, -1, -1);
        return AddNote(std::move(body), 0.5f);
    }

    // Exports the track as mono 32-bit float and returns its samples.
    std::vector<float> Export() {
        const std::u16string path(dest.begin(), dest.end());
        EXPECT_EQ(FepRenderToWaveFile(path.c_str(), kRate, 1, 32, 0, nullptr), 1) << "the export failed";
        const std::vector<uint8_t> bytes = FileBytes(dest);
        std::vector<float> mono(bytes.size() > 60 ? (bytes.size() - 60) / 4 : 0);
        if (!mono.empty()) std::memcpy(mono.data(), bytes.data() + 60, mono.size() * 4);
        return mono;
    }

    std::string dest;
};

// The amplitude of the hz component over samples [from, from + n) (a single-bin Fourier sum).
double PartialLevel(const std::vector<float>& mono, size_t from, size_t n, double hz) {
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < n && from + i < mono.size(); ++i) {
        const double angle = 2.0 * M_PI * hz * static_cast<double>(i) / kRate;
        re += mono[from + i] * std::cos(angle);
        im += mono[from + i] * std::sin(angle);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(n);
}


}  // namespace

TEST_P(DynamicsInExport, ShapesTheSpectrumAsHeard) {
    const ExportCase& row = GetParam();
    // 0.1 s (22 and 88 whole cycles) from 0.7 s, well inside the note.
    const size_t from = static_cast<size_t>(0.7 * kRate);
    const size_t n = static_cast<size_t>(0.1 * kRate);
    const double full = kLevel / 32767.0;
    DLNote& note = AddTwoPartialNote();
    SetLength(1.5f);
    if (row.type != 0) {
        std::vector<float> values = row.values;
        values.resize(kEffectValueSlotLimit, 0.0f);
        DLNoteData* body = note.part.body;
        ASSERT_GE(EffectListAppend(row.type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                   values.data(), true, -1.0f, -1.0f, -1.0f),
                  0)
            << "the effect could not be put on the note";
    }
    const std::vector<float> mono = Export();
    ASSERT_GT(mono.size(), from + n) << "the export is too short to hold the note";
    EXPECT_NEAR(PartialLevel(mono, from, n, 220.0) / full, row.low, 0.03) << "the 220 Hz partial is heard wrongly";
    EXPECT_NEAR(PartialLevel(mono, from, n, 880.0) / full, row.high, 0.03) << "the 880 Hz partial is heard wrongly";
}

INSTANTIATE_TEST_SUITE_P(
    Effects, DynamicsInExport,
    ::testing::Values(ExportCase{"NoEffect", 0, {}, 1.0, 1.0}, ExportCase{"LowPassAt515Hz", 10, {88.0f}, 1.0, 0.0},
                      ExportCase{"HighPassAt307Hz", 11, {10.0f}, 0.0, 1.0},
                      ExportCase{"GateTenDecibelsBelowFullScale", 27, {10.0f, 0.1f}, 0.0, 0.0},
                      ExportCase{"LimitForegroundFortyDecibelsDown", 49, {10.0f}, 327.67 / kLevel, 327.67 / kLevel},
                      // The two partials sum to 10000, limited to 3276.7: each keeps 1638.35.
                      ExportCase{"CompressionLimitingTwentyDecibelsDown", 28, {20.0f, 20.0f}, 1638.35 / kLevel,
                                 1638.35 / kLevel}),
    [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });
