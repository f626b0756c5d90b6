// The peak map of a frame: real sines land in the cells of their bins with a weighted frequency (the
// finer mode adding the bins below 220 Hz), and, on spectra placed in the rings, the peak rules (bin 1
// without a left neighbour, bin 0 never weighed, the larger of two peaks kept in a shared cell) and
// the ring states (1 -> 3, 2 -> 0, a stored spectrum reused without a transform).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis_run_fixture.h"
#include "engine/analysis/peak_map.h"
#include "engine/analysis/spectral_frames.h"
#include "engine/analysis/spectrum_bins.h"

namespace {

constexpr uint32_t kCellFrame = 40;  // a frame inside the block (first frame 32 at 44100 Hz)

class PeakMapAt44100 : public testing::Test {
protected:
    PeakMapAt44100() : run_(44100) {}
    ~PeakMapAt44100() override {
        DLFreeFftPlan(plans_[0]);
        DLFreeFftPlan(plans_[1]);
    }

    void Measure(uint32_t frame = kCellFrame) {
        DLMeasureFrameSpectrum(run_.state(), 0, static_cast<int32_t>(frame * run_.frameSize()), plans_);
    }
    const DLSpectrumBin* Row(uint32_t frame = kCellFrame) { return DLFrameBinRow(run_.state(), 0, static_cast<int32_t>(frame)); }
    // The ring entry that holds frame `frame` of a mode.
    DLSpectrumRingEntry& Entry(uint32_t mode, uint32_t frame = kCellFrame) {
        const uint32_t f = frame - DLRunOverlapFrames;
        return run_.state()->rings[0][mode][f / DLRingStride + 1 + DLRingLookBack];
    }
    // Places a spectrum of bin magnitudes in a ring entry, stored.
    void PlaceSpectrum(uint32_t mode, const std::vector<std::pair<uint32_t, double>>& bins) {
        const uint32_t n = mode == 1 ? DLRunBinCount : 2 * DLRunBinCount;
        DLSpectrumRingEntry& entry = Entry(mode);
        // An entry's spectrum is made when first kept; the ring frees it.
        if (entry.spectrum == nullptr) entry.spectrum = static_cast<double*>(std::malloc(n * sizeof(double)));
        ASSERT_NE(entry.spectrum, nullptr) << "no memory for a placed spectrum";
        std::memset(entry.spectrum, 0, n * sizeof(double));
        for (const auto& [bin, magnitude] : bins) entry.spectrum[bin] = magnitude;
        entry.state = kRingStored;
    }
    int32_t StrongestCell(const DLSpectrumBin* row, uint32_t from, uint32_t to) {
        int32_t best = -1;
        for (uint32_t m = from; m < to; ++m) {
            if (row[m].amplitude > 0.0f && (best < 0 || row[m].amplitude > row[best].amplitude)) best = static_cast<int32_t>(m);
        }
        return best;
    }

    AnalysisRun run_;
    DLFftPlan* plans_[2] = {nullptr, nullptr};
};

}  // namespace

TEST_F(PeakMapAt44100, GeometryOfTheThreeResolutions) {
    EXPECT_EQ(DLRunBinCount, 2048u) << "bin count at 44100 Hz is not 2048";
    uint32_t n = 0;
    uint32_t n2 = 0;
    uint32_t length = 0;
    uint32_t hop = 0;
    float width = 0.0f;
    DLSpectrumGeometry(1, &n, &n2, &length, &hop, &width);
    EXPECT_EQ(length, 4096u) << "mode 1 transform length wrong";
    EXPECT_NEAR(width, 10.7666f, 1e-3) << "mode 1 bin width wrong";
    EXPECT_EQ(hop, 512u) << "hop is not max(frame size, B / 4)";
    DLSpectrumGeometry(2, &n, &n2, &length, &hop, &width);
    EXPECT_EQ(n, 4096u) << "mode 2 bin count wrong";
    EXPECT_NEAR(width, 5.3833f, 1e-3) << "mode 2 bin width wrong";
    DLSpectrumGeometry(7, &n, &n2, &length, &hop, &width);
    EXPECT_EQ(n, 4096u) << "an unknown mode changed the bin count";
}

TEST_F(PeakMapAt44100, SinesLandInTheCellsOfTheirBins) {
    run_.FillSine(0, 1000.0f, 440.0, 0.3);
    run_.FillSine(0, 1000.0f, 100.0, 1.1);
    Measure();
    const DLSpectrumBin* row = Row();
    EXPECT_EQ(StrongestCell(row, 30, 60), 40) << "440 Hz is not in cell 40 (bins of 10.77 Hz)";
    EXPECT_NEAR(row[40].frequency, 440.0f, 6.0f) << "the 440 Hz cell has the wrong weighted frequency";
    // 100 Hz is bin 9.3 of mode 1 (cell 8) and bin 18.6 of mode 2 (k = 18, cell 9): the finer mode adds
    // its own cell beside the coarse one.
    EXPECT_GT(row[8].amplitude, 0.0f) << "mode 1's 100 Hz peak is missing from cell 8";
    EXPECT_NEAR(row[8].frequency, 100.0f, 3.0f) << "mode 1's 100 Hz cell has the wrong weighted frequency";
    EXPECT_GT(row[9].amplitude, 0.0f) << "mode 2's 100 Hz peak is missing from cell 9";
    EXPECT_NEAR(row[9].frequency, 100.0f, 3.0f) << "mode 2's 100 Hz cell has the wrong weighted frequency";
    EXPECT_EQ(row[7].amplitude, 0.0f) << "the 100 Hz sine spread into cell 7";
    // Side lobes near the sines may pass the threshold; far from both every cell stays empty.
    for (uint32_t m = 60; m < DLRunBinCount; ++m) {
        ASSERT_EQ(row[m].amplitude, 0.0f) << "cell " << m << ", far from both sines, holds a peak";
    }
}

TEST_F(PeakMapAt44100, FineModeAddsItsPeakBelow220HzOnly) {
    // 102.3 Hz is bin 19 of mode 2 (cell 9) and bin 9.5 of mode 1 (cell 8 or 9): mode 2's own cell
    // shows its peak; a 300 Hz sine gets no mode-2 cell.
    PlaceSpectrum(1, {});
    PlaceSpectrum(2, {{18, 30000.0}, {19, 60000.0}, {20, 30000.0}, {56, 30000.0}, {57, 90000.0}, {58, 30000.0}});
    Measure();
    const DLSpectrumBin* row = Row();
    EXPECT_FLOAT_EQ(row[9].amplitude, 60000.0f) << "mode 2's peak below 220 Hz is missing";
    const float width = 44100.0f / 8192.0f;
    const float expected = (18 * 30000.0f + 19 * 60000.0f + 20 * 30000.0f) * width / 120000.0f;
    EXPECT_NEAR(row[9].frequency, expected, 1e-3) << "mode 2's weighted frequency wrong";
    EXPECT_EQ(row[28].amplitude, 0.0f) << "mode 2 added a peak at 307 Hz, above 220 Hz";
}

TEST_F(PeakMapAt44100, PeakInBinOneHasNoLeftNeighbourAndBinZeroNeverCounts) {
    PlaceSpectrum(1, {{0, 50000.0}, {1, 20000.0}, {2, 10000.0}});
    PlaceSpectrum(2, {});
    Measure();
    const DLSpectrumBin* row = Row();
    EXPECT_FLOAT_EQ(row[0].amplitude, 40000.0f) << "bin 1 below a larger bin 0 was not taken as a peak";
    const float width = 44100.0f / 4096.0f;
    EXPECT_NEAR(row[0].frequency, (1 * 20000.0f + 2 * 10000.0f) * width / 30000.0f, 1e-3)
        << "bin 0 was weighed into the frequency of a bin-1 peak";
}

TEST_F(PeakMapAt44100, SharedCellKeepsTheLargerPeakAndItsFrequency) {
    struct CellRow {
        const char* name;
        double mode1;  // magnitude at mode-1 bin 10 (cell 9, scaled x 2)
        double mode2;  // magnitude at mode-2 bin 19 (cell 9, scaled x 1)
        bool mode2Wins;
    };
    const CellRow rows[] = {{"mode 1 larger", 40000.0, 60000.0, false}, {"mode 2 larger", 40000.0, 90000.0, true}};
    for (const CellRow& row : rows) {
        SCOPED_TRACE(row.name);
        PlaceSpectrum(1, {{9, 1000.0}, {10, row.mode1}, {11, 1000.0}});
        PlaceSpectrum(2, {{18, 1000.0}, {19, row.mode2}, {20, 1000.0}});
        Measure();
        const DLSpectrumBin& cell = Row()[9];
        const float expectedAmplitude = row.mode2Wins ? static_cast<float>(row.mode2) : static_cast<float>(2 * row.mode1);
        EXPECT_FLOAT_EQ(cell.amplitude, expectedAmplitude) << "the shared cell did not keep the larger peak";
        const float width = row.mode2Wins ? 44100.0f / 8192.0f : 44100.0f / 4096.0f;
        const float middle = row.mode2Wins ? 19.0f : 10.0f;
        const double magnitude = row.mode2Wins ? row.mode2 : row.mode1;
        const float expected = static_cast<float>(((middle - 1) * 1000.0 + middle * magnitude + (middle + 1) * 1000.0) *
                                                  width / (2000.0 + magnitude));
        EXPECT_NEAR(cell.frequency, expected, 1e-3) << "the shared cell's frequency is not its peak's own";
    }
}

TEST_F(PeakMapAt44100, RingStatesFollowTheirRules) {
    run_.FillSine(0, 1000.0f, 440.0, 0.0);
    DLClearSpectrumRings(run_.state());
    Entry(2).state = kRingStoreOnce;
    Measure();
    EXPECT_EQ(Entry(1).state, kRingStored) << "a computed entry was not kept as stored (1 -> 3)";
    EXPECT_EQ(Entry(2).state, kRingEmpty) << "an entry to store once was not emptied (2 -> 0)";
    EXPECT_GT(Entry(1).spectrum[41], 1000.0) << "the stored entry does not hold the frame's spectrum";

    // A stored entry is reused as it stands: silence in, the stored spectrum's peak out.
    std::memset(run_.state()->bandSignals[0].slots[0], 0, DLBlockBufferSamples * sizeof(float));
    Measure();
    EXPECT_EQ(StrongestCell(Row(), 30, 60), 40) << "a stored spectrum was transformed again instead of reused";
}

// A block's frames measured one after another as the block measures them give the rows of measuring
// each frame alone, at a rate whose frames each have their own ring entry (nothing is kept there) and
// at one whose frames share an entry and its window two at a time (the second frame reuses the first
// one's spectrum).
TEST(PeakMapBlockSpectra, GiveTheRowsOfFramesMeasuredOneAtATime) {
    struct Row {
        uint32_t rate;
        uint32_t stride;  // frames a ring entry
    };
    for (const Row& row : {Row{44100, 1}, Row{192000, 2}}) {
        SCOPED_TRACE(row.rate);
        AnalysisRun run(row.rate);
        ASSERT_EQ(DLRingStride, row.stride) << "the rate does not give the ring stride this case needs";
        run.FillSine(0, 1000.0f, 440.0, 0.3);
        run.FillSine(0, 300.0f, 3150.0, 1.7);
        run.FillSine(0, 200.0f, 97.0, 0.5);
        DLBlockState* state = run.state();
        const int32_t first = static_cast<int32_t>(state->firstFrame);
        constexpr int32_t kFrames = 7;
        const size_t cells = static_cast<size_t>(kFrames) * DLRunBinCount;
        DLFftPlan* plans[2] = {nullptr, nullptr};

        DLClearSpectrumRings(state);
        std::vector<DLSpectrumBin> together;
        for (int32_t f = first; f < first + kFrames; ++f) {
            DLMeasureBlockFrame(state, 0, f, first + kFrames, plans);
            const DLSpectrumBin* measured = DLFrameBinRow(state, 0, f);
            ASSERT_NE(measured, nullptr) << "frame " << f << " has no bin row";
            together.insert(together.end(), measured, measured + DLRunBinCount);
        }
        if (row.stride == 1) {
            for (uint32_t e = 0; e < state->ringEntries; ++e) {
                EXPECT_NE(state->rings[0][1][e].state, kRingStored) << "entry " << e << " was kept, though no frame reads it";
            }
        }

        DLClearSpectrumRings(state);
        for (int32_t f = first; f < first + kFrames; ++f) {
            DLMeasureFrameSpectrum(state, 0, f * static_cast<int32_t>(run.frameSize()), plans);
            const DLSpectrumBin* alone = DLFrameBinRow(state, 0, f);
            const DLSpectrumBin* inBlock = together.data() + static_cast<size_t>(f - first) * DLRunBinCount;
            for (size_t i = 0; i < DLRunBinCount; ++i) {
                const bool same = std::memcmp(&inBlock[i].amplitude, &alone[i].amplitude, sizeof(float)) == 0 &&
                                  std::memcmp(&inBlock[i].frequency, &alone[i].frequency, sizeof(float)) == 0 &&
                                  inBlock[i].pan == alone[i].pan;
                ASSERT_TRUE(same) << "frame " << f << ", cell " << i << " differs from the frame measured alone";
            }
        }
        ASSERT_EQ(together.size(), cells) << "the block's frames gave the wrong number of cells";
        DLFreeFftPlan(plans[0]);
        DLFreeFftPlan(plans[1]);
    }
}
