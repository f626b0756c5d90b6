// Peak picking of a frame: the previous frame's peaks are carried into free bins (their own, else the
// one below, else the one above; never over three occupied bins or outside the used bins), bins are
// refined strongest first into peaks, above 95 peaks each rejected bin lowers the frame's limit, a full
// frame is left alone, and in voice mode a peak gives up half its background level or is rejected.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_body_measurements.h"
#include "engine/analysis/amplitude_sums.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/peak_picking.h"
#include "engine/analysis/spectrum_bins.h"
#include "engine/segmentation/band_records.h"

namespace {

constexpr int32_t kPickFrame = 40;

// One run serves a whole test, so peaks, bins and modes left by one table row are still there for
// the next; each looping test therefore resets the tables and clears the bins itself.
class PeakPicking : public ::testing::Test {
protected:
    void SetUp() override {
        DLRunSettings& modes = run_.state()->run;
        // Every mode starts off; a row that needs one sets it before its own table reset.
        modes.modeFewPeaks = modes.modeDense = modes.modeGeneral = modes.modeVoice = 0;
        DLBlockTablesReset(run_.state());
    }
    DLBlockState* state() { return run_.state(); }
    DLSpectrumBin* Bins(int32_t frame = kPickFrame) { return DLFrameBinRow(state(), 0, frame); }
    // Counts are stored relative to the block's first frame, while Bins and AddPeak take absolute
    // frame numbers. The reference lets AddPeak pick the free slot and grow the list in one step.
    uint16_t& Count(int32_t frame = kPickFrame) {
        return state()->peakCounts[frame - static_cast<int32_t>(state()->firstFrame)];
    }
    // Appends a peak at f Hz of the given level to the frame's list.
    void AddPeak(int32_t frame, float f, float level, int16_t pan = 0) {
        DLSpectralPeak& p = DLFramePeakRow(state(), frame)[Count(frame)++];
        p = DLSpectralPeak{};
        p.frequency = f;
        p.level = level;
        p.pan = pan;
    }
    float Width() const { return DLRunBinWidth; }

    AnalysisRun run_{44100};
};

TEST_F(PeakPicking, APreviousPeakTakesItsBinOrAFreeNeighbour) {
    struct Row {
        const char* name;
        std::vector<int32_t> occupied;  // bins holding a spectral maximum already
        int32_t landsIn;                // -1: not carried
    };
    // Bin b sits at (b + 1) widths, so bin 92 is at 93 widths; the same offset of one recurs
    // wherever these tests fill a bin.
    const int32_t k = 92;  // the bin of the carried peak's frequency
    const Row rows[] = {
        {"free bin", {}, k},
        {"bin taken: the one below", {k}, k - 1},
        {"bin and the one below taken: the one above", {k, k - 1}, k + 1},
        {"all three taken: not carried", {k - 1, k, k + 1}, -1},
        {"own bin free between two taken ones", {k - 1, k + 1}, k},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reset also empties the peak lists, so frame 39 holds just this row's peak when the
        // carry runs.
        DLBlockTablesReset(state());
        std::fill(Bins(), Bins() + DLRunBinCount, DLSpectrumBin{});
        for (int32_t b : row.occupied) Bins()[b] = {5000.0f, (b + 1) * Width(), 0, 0.0f};
        // One hertz above the bin's own frequency: an occupied bin 92 holds exactly 93 widths, so
        // an exact comparison with f can tell a carried peak from the maximum already there.
        const float f = (k + 1) * Width() + 1.0f;
        AddPeak(kPickFrame - 1, f, 900.0f, 1234);
        DLCarryPeaksIntoBins(state(), kPickFrame);
        const int32_t expected = row.landsIn;
        // Five bins are checked, 90 to 94, so a peak copied twice or landing two bins away fails
        // as well. With landsIn at -1 no bin matches and none may hold the peak.
        for (int32_t b = k - 2; b <= k + 2; ++b) {
            const bool carried = Bins()[b].frequency == f;
            EXPECT_EQ(carried, b == expected) << "bin " << b << " wrongly holds (or lacks) the carried peak";
        }
        if (expected >= 0) {
            // A level of 900 becomes 2 x 900 x 0.7071, about 1272.8, times the bin count.
            const float onBinScale = 2.0f * static_cast<float>(DLRunBinCount) * 900.0f * 0.7071067812f;
            EXPECT_FLOAT_EQ(Bins()[expected].amplitude, onBinScale)
                << "the carried level is not on the bin scale";
            EXPECT_EQ(Bins()[expected].pan, 1234) << "the carried pan was lost";
        }
    }
}

TEST_F(PeakPicking, TheFirstFrameCarriesThePreviousBlocksListAndFarPeaksAreSkipped) {
    std::vector<DLSpectralPeak> previous(3, DLSpectralPeak{});
    previous[0].frequency = 11.0f * Width();                   // bin 10
    previous[0].level = 100.0f;
    previous[1].frequency = (binCount + 1) * Width();           // past the used bins
    previous[1].level = 100.0f;
    previous[2].frequency = 1.0f;                               // below bin 0
    previous[2].level = 100.0f;
    // The state only points at this local list, so the pointer and count are cleared again at the
    // end of the test, before the vector is destroyed.
    state()->previousPeaks = previous.data();
    state()->previousPeakCount = 3;
    const int32_t first = static_cast<int32_t>(state()->firstFrame);
    std::fill(Bins(first), Bins(first) + DLRunBinCount, DLSpectrumBin{});
    DLCarryPeaksIntoBins(state(), first);
    EXPECT_FLOAT_EQ(Bins(first)[10].frequency, previous[0].frequency) << "the previous block's peak was not carried";
    uint32_t held = 0;
    // The row was zeroed first, so a non-zero frequency marks a carried peak; just one of the
    // three may get in.
    for (uint32_t b = 0; b < DLRunBinCount; ++b) held += Bins(first)[b].frequency != 0.0f ? 1 : 0;
    EXPECT_EQ(held, 1u) << "a peak outside the used bins was carried";
    state()->previousPeaks = nullptr;
    state()->previousPeakCount = 0;
}

// 200 strong bins over silence: every refinement is rejected.
void FillRejectedBins(DLSpectrumBin* bins, float width) {
    // Levels fall by one per bin, from 1000000 at bin 100 to 999801 at bin 299, which fixes the
    // strongest-first order as bin 100 upwards.
    for (uint32_t b = 0; b < 200; ++b) bins[100 + b] = {1.0e6f - b, (101 + b) * width, 0, 0.0f};
}

// A bin that has been tried has its amplitude set to zero, so counting zeros gives the number
// tried. This works only because all 200 start above zero.
uint32_t Consumed(const DLSpectrumBin* bins) {
    uint32_t n = 0;
    for (uint32_t b = 0; b < 200; ++b) n += bins[100 + b].amplitude == 0.0f ? 1 : 0;
    return n;
}

TEST_F(PeakPicking, AboveNinetyFivePeaksEveryRejectionLowersTheLimit) {
    struct Row {
        const char* name;
        uint16_t held;     // peaks the frame holds already
        bool fewPeaks;
        uint32_t consumed;
    };
    // With 96 held, the limit of 272 drops by one per rejection and meets the 96 peaks after 176
    // of them, leaving 24 bins untried. With few peaks the limit is 96 from the start, so 96 held
    // stops at once, while 95 held never lowers it and all 200 are tried.
    const Row rows[] = {
        {"95 held: rejections cost nothing", 95, false, 200},
        {"96 held: each rejection lowers 272", 96, false, 176},
        {"96 held with few peaks: the frame is full", 96, true, 0},
        {"95 held with few peaks: a free place left, rejections cost nothing", 95, true, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state()->run.modeGeneral = row.fewPeaks ? 1 : 0;
        DLBlockTablesReset(state());
        std::fill(Bins(), Bins() + DLRunBinCount, DLSpectrumBin{});
        FillRejectedBins(Bins(), Width());
        for (uint16_t i = 0; i < row.held; ++i) AddPeak(kPickFrame, 30.0f + i, 100.0f);
        DLPickFramePeaks(state(), kPickFrame);
        EXPECT_EQ(Consumed(Bins()), row.consumed) << "the frame took the wrong number of bins";
        EXPECT_EQ(Count(), row.held) << "a rejected bin became a peak";
        // Bin 100 is the strongest and so the first tried; when nothing is consumed there is no
        // copy to check.
        if (row.consumed > 0) {
            EXPECT_FLOAT_EQ(Bins()[100].amplitudeCopy, 1.0e6f) << "the bin's level copy was not kept";
        }
    }
}

TEST_F(PeakPicking, ARefinedBinBecomesAPeakAndVoiceModeTakesHalfTheBackground) {
    run_.FillSine(0, 8000.0f, 1003.7, 0.3);
    // Picking refines against the band signals, so the split must follow the fill. Once is enough,
    // as the table resets in the loop leave the bands usable.
    DLSplitIntoBands(state());
    // The bin lies at or below the tone by less than one width, so a result within 0.5 Hz of
    // 1003.7 has to come from refinement.
    const float binFrequency = std::floor(1003.7f / Width()) * Width();
    struct Row {
        const char* name;
        uint8_t voice;
        float background;
        bool accepted;
    };
    // The first row must stay first: it records plainLevel, which the later accepted rows compare
    // with. Its background of 30000 also shows that the record is ignored outside voice mode.
    const Row rows[] = {
        {"outside voice mode", 0, 30000.0f, true},
        {"background up to 500", 1, 500.0f, true},
        {"background taken half", 1, 4000.0f, true},
        {"half the background above the level", 1, 30000.0f, false},
    };
    float plainLevel = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state()->run.modeVoice = row.voice;
        DLBlockTablesReset(state());
        const int32_t slot = DLBandRingSlot(state(), kPickFrame);
        // A negative slot would index before the start of the record array.
        ASSERT_GE(slot, 0);
        DLBandRecord* record = state()->bandRecords + static_cast<size_t>(slot) * kMaxFrameBandRecords;
        *record = DLBandRecord{};
        record->frequency = 1000.0f;
        record->tag[0] = 64;
        record->layers[0][kBandColumnLeft] = row.background;
        state()->bandRecordCounts[slot] = 1;
        std::fill(Bins(), Bins() + DLRunBinCount, DLSpectrumBin{});
        const int32_t k = DLPeakBinIndex(binFrequency);
        Bins()[k] = {4.0e6f, binFrequency, 0, 0.0f};
        DLPickFramePeaks(state(), kPickFrame);
        // Cleared before the assertion below, which leaves the test when it fails.
        state()->bandRecordCounts[slot] = 0;
        ASSERT_EQ(Count(), row.accepted ? 1 : 0) << "the bin was accepted or rejected wrongly";
        if (!row.accepted) continue;
        const DLSpectralPeak& p = DLFramePeakRow(state(), kPickFrame)[0];
        EXPECT_NEAR(p.frequency, 1003.7f, 0.5f) << "the peak's frequency is not the refined one";
        EXPECT_FLOAT_EQ(p.pitch, static_cast<float>(DLFrequencyToPitch(p.frequency, 440.0)))
            << "pitch not of its frequency";
        EXPECT_FLOAT_EQ(p.score, binFrequency) << "the peak lost its bin's frequency";
        EXPECT_EQ(p.pan, 0) << "a picked peak carries a pan";
        if (row.voice == 0) {
            plainLevel = p.level;
            EXPECT_NEAR(p.level, DLCompressAmplitude(8000.0f), 600.0f) << "level not on the compressed scale";
        } else if (row.background <= 500.0f) {
            EXPECT_FLOAT_EQ(p.level, plainLevel) << "a low background changed the level";
        } else {
            // For a background of 4000 this takes 2000 off through DLSubtractAmplitude, not by
            // plain subtraction of the two levels.
            EXPECT_NEAR(p.level, DLSubtractAmplitude(plainLevel, row.background * 0.5f), 1.0f)
                << "half the background was not taken from the level";
        }
    }
}

}  // namespace
