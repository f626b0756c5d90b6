// The harmonic density table of the source wave: per cell, a spectral density summed over every other
// Hann window of the mix channel. Silence gives the floor density only, a tone fills the cells it
// sounds in, the total is the cells' sum, and a missing source gives no table and a message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/fepping_state.h"
#include "engine/harmonic_density_table.h"
#include "support/shown_messages.h"
#include "test_wave_writer.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kWindow = 4096;        // 2 x the 2048 analysis bins of 44.1 kHz
constexpr uint32_t kWindowsPerCell = 4;   // a 32-frame block of 512 samples
constexpr uint32_t kCells = 4;
// Every bin from 2 to W / 2 - 2 at the floor of 4, in each of the two windows read per cell.
constexpr double kFloorCell = 2.0 * 4.0 * (kWindow / 2 - 3);

// A current 44.1 kHz track with 512-sample frames and 32-frame blocks, and a mono 16-bit source as the
// fepping state's read path; everything is put back afterwards.
class DensityTable : public testing::Test {
protected:
    void SetUp() override {
        savedTrack_ = DLTracks[0];
        savedNum_ = DLNumTracks;
        savedCurrent_ = DLCurrentTrack;
        savedBlockFrames_ = DLBlockFrames;
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].frameSize = 512;
        DLTracks[0].sourceFormat.sampleRate = kRate;
        DLTracks[0].timeStep = 512.0 / kRate;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
        DLBlockFrames = 32;
        auto* format = static_cast<WaveFormat*>(std::calloc(1, sizeof(WaveFormat)));
        *format = WaveFormat{kWaveFormatPcm, 1, kRate, kRate * 2, 2, 16, 0, 0};
        DLSourceWaveResetFormat();
        DLSourceWave.format = format;
        DLSourceWave.formatSize = sizeof(WaveFormat);
        ClearShownMessages();
    }
    void TearDown() override {
        DLSourceWaveResetFormat();
        FeppingReadPath[0] = 0;
        DLBlockFrames = savedBlockFrames_;
        DLTracks[0] = savedTrack_;
        DLNumTracks = savedNum_;
        DLCurrentTrack = savedCurrent_;
        ClearShownMessages();
    }

    // Writes a mono source of the given frames and makes it the read path.
    static void UseSource(const std::string& name, uint32_t frames, const TestSampleFn& sample) {
        TestWaveFormat layout;
        layout.frames = frames;
        const std::u16string path = WriteTestWave(name, layout, sample);
        FeppingCopyPath(FeppingReadPath, path.c_str());
    }

    // The table of n cells with its total; empty when none was made.
    static std::vector<float> Table(uint32_t n, float* total) {
        std::unique_ptr<float[]> cells(DLCreateHarmonicDensityTable(n, total));
        if (cells == nullptr) return {};
        return std::vector<float>(cells.get(), cells.get() + n);
    }

private:
    DLTrack savedTrack_{};
    uint32_t savedNum_ = 0;
    int32_t savedCurrent_ = -1;
    uint32_t savedBlockFrames_ = 0;
};

TEST_F(DensityTable, SilenceGivesTheFloorDensityInEveryCell) {
    UseSource("density_silence.wav", kCells * kWindowsPerCell * kWindow, [](uint32_t, uint32_t) { return 0; });
    float total = -1.0f;
    const std::vector<float> cells = Table(kCells, &total);
    ASSERT_EQ(cells.size(), kCells) << "no table was made for a silent source";
    for (uint32_t k = 0; k < kCells; ++k) {
        EXPECT_NEAR(cells[k], kFloorCell, 1e-3) << "silent cell " << k << " holds more than the floor density";
    }
    EXPECT_NEAR(total, kCells * kFloorCell, 1e-2) << "the total of a silent source is off";
    EXPECT_TRUE(ShownMessages().empty()) << "a message was shown for a readable source";
}

TEST_F(DensityTable, AToneInTheSecondHalfFillsTheLaterCells) {
    const uint32_t frames = kCells * kWindowsPerCell * kWindow;
    UseSource("density_late_tone.wav", frames, [frames](uint32_t frame, uint32_t) {
        if (frame < frames / 2) return 0;
        return static_cast<int32_t>(8000.0 * std::sin(2.0 * M_PI * 1000.0 * frame / kRate));
    });
    float total = 0.0f;
    const std::vector<float> cells = Table(kCells, &total);
    ASSERT_EQ(cells.size(), kCells) << "no table was made";
    EXPECT_NEAR(cells[0], kFloorCell, 1e-3) << "the silent first quarter holds tonal density";
    EXPECT_NEAR(cells[1], kFloorCell, 1e-3) << "the silent second quarter holds tonal density";
    EXPECT_GT(cells[2], cells[1] * 1.01f) << "the tone did not raise the third quarter's density";
    EXPECT_GT(cells[3], cells[1] * 1.01f) << "the tone did not raise the last quarter's density";
    const double sum = std::accumulate(cells.begin(), cells.end(), 0.0);
    EXPECT_NEAR(total, sum, sum * 1e-6) << "the total is not the sum of the cells";
}

TEST_F(DensityTable, CellsWithoutAWholeWindowStayEmpty) {
    struct Row {
        const char* name;
        uint32_t frames;
        std::vector<float> expected;
    };
    const Row rows[] = {
        {"shorter than one window", kWindow - 1, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"one window: the first cell's first window only", kWindow, {kFloorCell / 2, 0.0f, 0.0f, 0.0f}},
        {"one cell and a half: the second cell's first window only", kWindowsPerCell * kWindow * 3 / 2,
         {kFloorCell, kFloorCell / 2, 0.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseSource("density_short.wav", row.frames, [](uint32_t, uint32_t) { return 0; });
        float total = -1.0f;
        const std::vector<float> cells = Table(kCells, &total);
        ASSERT_EQ(cells.size(), kCells) << "no table was made for a short source";
        for (uint32_t k = 0; k < kCells; ++k) {
            EXPECT_NEAR(cells[k], row.expected[k], 1e-3) << "cell " << k << " is off";
        }
        EXPECT_NEAR(total, std::accumulate(row.expected.begin(), row.expected.end(), 0.0), 1e-2)
            << "the total is off";
    }
}

TEST_F(DensityTable, AMissingSourceGivesNoTableAndAMessage) {
    FeppingCopyPath(FeppingReadPath, Utf8ToWide(TestHomePath("density_no_such_file.wav")).c_str());
    float total = -1.0f;
    EXPECT_EQ(DLCreateHarmonicDensityTable(kCells, &total), nullptr) << "a table was made without a source";
    EXPECT_EQ(total, 0.0f) << "the total was not cleared";
    EXPECT_EQ(LastShownMessage(), u"Input Wave file could not be opened by DLCreateHarmonicDensityTable (1)")
        << "the user was not told the source could not be opened";
}

}  // namespace
