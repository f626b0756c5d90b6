// A steady 220 Hz note exported to a WAVE file with a Vibrato or a Slide Pitch on it: the pitch a
// listener hears is measured cycle by cycle from the file's zero crossings.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int32_t kVibratoRate = 48000;

class PitchCurveExport : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        dest = FreshTestFolder("pitch_curve_export") + "/note.wav";
    }

    // Exports a 1 s note at 220 Hz from 0.5 s carrying one entry, as mono 32-bit float samples.
    std::vector<float> ExportWith(uint32_t type, std::vector<float> values) {
        DLNote& note = AddSteadyNote(0.5f, 100, 220.0f, 10000.0f);
        SetLength(2.0f);
        values.resize(kEffectValueSlotLimit, 0.0f);
        DLNoteData* body = note.part.body;
        EXPECT_GE(EffectListAppend(type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                   values.data(), true, -1.0f, -1.0f, -1.0f),
                  0)
            << "the effect could not be put on the note";
        const std::u16string path(dest.begin(), dest.end());
        EXPECT_EQ(FepRenderToWaveFile(path.c_str(), kVibratoRate, 1, 32, 0, nullptr), 1) << "the export failed";
        const std::vector<uint8_t> bytes = FileBytes(dest);
        std::vector<float> mono(bytes.size() > 60 ? (bytes.size() - 60) / 4 : 0);
        if (!mono.empty()) std::memcpy(mono.data(), bytes.data() + 60, mono.size() * 4);
        return mono;
    }

    std::string dest;
};

// The frequency of each whole cycle between rising zero crossings in [from, to) seconds, with the time
// of its middle.
struct Cycle {
    double time, hz;
};
std::vector<Cycle> CyclesOf(const std::vector<float>& mono, double from, double to) {
    std::vector<Cycle> cycles;
    double last = -1.0;
    const size_t end = std::min(mono.size(), static_cast<size_t>(to * kVibratoRate));
    for (size_t i = static_cast<size_t>(from * kVibratoRate) + 1; i < end; ++i) {
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f) {
            const double crossing = (i - 1) + mono[i - 1] / static_cast<double>(mono[i - 1] - mono[i]);
            if (last >= 0.0) cycles.push_back({(crossing + last) / 2.0 / kVibratoRate, kVibratoRate / (crossing - last)});
            last = crossing;
        }
    }
    return cycles;
}

}  // namespace

TEST_F(PitchCurveExport, AVibratoIsHeardSwingingAroundACentreSlightlyFlat) {
    // 1 semitone at 5 Hz on a note loud enough for the full depth.
    const std::vector<Cycle> cycles = CyclesOf(ExportWith(1, {1.0f, 5.0f}), 0.6, 1.4);
    ASSERT_GT(cycles.size(), 100u) << "the note did not sound";
    double highest = 0.0;
    double lowest = 1e9;
    for (const Cycle& c : cycles) {
        highest = std::max(highest, c.hz);
        lowest = std::min(lowest, c.hz);
    }
    EXPECT_NEAR(highest, 220.0 * std::exp2((1.0 - 1.0 / 3.75) / 12.0), 1.0) << "the top of the swing is wrong";
    EXPECT_NEAR(lowest, 220.0 * std::exp2((-1.0 - 1.0 / 3.75) / 12.0), 1.0) << "the bottom of the swing is wrong";
}

TEST_F(PitchCurveExport, ASlideIsHeardRisingTwoSemitonesASecond) {
    const std::vector<Cycle> cycles = CyclesOf(ExportWith(5, {2.0f}), 0.55, 1.45);
    ASSERT_GT(cycles.size(), 100u) << "the note did not sound";
    for (const Cycle& c : cycles) {
        const double expected = 220.0 * std::exp2(2.0 * (c.time - 0.5) / 12.0);
        ASSERT_NEAR(c.hz, expected, 1.0) << "at " << c.time << " s the note sounds at the wrong pitch";
    }
}
