// Spectrum bins before peak picking: a frequency's bin index, bins moved to the place their frequency
// names (a stronger occupant stays), left and right bins merged into the mixed row (one side alone or
// sides more than 1.0 Hz apart: the stronger side, the right on a tie; within 1.0 Hz: one partial with
// a pan), and the strongest-first order of a frame's bins against a plain sort, whole or settled lazily
// entry by entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "document/notes/note_record.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/spectrum_bins.h"

namespace {

class SpectrumBins : public ::testing::Test {
protected:
    void SetUp() override {
        savedCount_ = DLRunBinCount;
        savedUsable_ = binCount;
        savedWidth_ = DLRunBinWidth;
        savedSlots_ = AnalysisChannelSlots;
        DLRunBinCount = 64;
        binCount = 60;
        DLRunBinWidth = 10.0f;
        AnalysisChannelSlots = 3;
    }
    void TearDown() override {
        DLRunBinCount = savedCount_;
        binCount = savedUsable_;
        DLRunBinWidth = savedWidth_;
        AnalysisChannelSlots = savedSlots_;
    }
    static std::vector<DLSpectrumBin> EmptyRow() { return std::vector<DLSpectrumBin>(64, DLSpectrumBin{}); }

    uint32_t savedCount_ = 0;
    uint32_t savedUsable_ = 0;
    float savedWidth_ = 0.0f;
    uint32_t savedSlots_ = 1;
};

TEST_F(SpectrumBins, AFrequencyNamesTheBinBelowItsRoundedIndex) {
    const struct {
        float f;
        int32_t bin;
    } rows[] = {{0.0f, -1}, {4.0f, -1}, {5.0f, 0}, {10.0f, 0}, {14.9f, 0}, {15.0f, 1}, {600.0f, 59}};
    for (const auto& row : rows) {
        EXPECT_EQ(DLPeakBinIndex(row.f), row.bin) << row.f << " Hz fell into the wrong bin";
    }
}

TEST_F(SpectrumBins, BinsMoveToTheirFrequencysPlaceUnlessAStrongerBinIsThere) {
    std::vector<DLSpectrumBin> row = EmptyRow();
    row[3] = {500.0f, 70.0f, 0, 0.0f};   // belongs in bin 6 (empty)
    row[10] = {300.0f, 130.0f, 0, 0.0f};  // belongs in bin 12, which holds a stronger bin
    row[12] = {900.0f, 125.0f, 0, 0.0f};
    row[20] = {400.0f, 209.0f, 0, 0.0f};  // already in place
    row[30] = {800.0f, 700.0f, 0, 0.0f};  // would go to bin 69: outside the used bins
    DLSettleBins(row.data());
    EXPECT_FLOAT_EQ(row[6].amplitude, 500.0f) << "a bin was not moved to the empty place of its frequency";
    EXPECT_EQ(row[3].amplitude, 0.0f) << "a moved bin's old place was not cleared";
    EXPECT_FLOAT_EQ(row[10].amplitude, 300.0f) << "a bin displaced a stronger one";
    EXPECT_FLOAT_EQ(row[12].amplitude, 900.0f) << "the stronger occupant was overwritten";
    EXPECT_FLOAT_EQ(row[20].amplitude, 400.0f) << "a bin in place moved";
    EXPECT_FLOAT_EQ(row[30].amplitude, 800.0f) << "a bin was moved outside the used bins";
}

TEST_F(SpectrumBins, LeftAndRightBinsMergeOnlyWithin1Hz) {
    struct MergeRow {
        const char* name;
        DLSpectrumBin left;
        DLSpectrumBin right;
        DLSpectrumBin merged;
    };
    const float lL = 300.0f;
    const float lR = 100.0f;
    const float levels[3] = {0.0f, lL, lR};
    const int16_t pan = static_cast<int16_t>(DLPanFromChannelLevels(levels));
    const MergeRow rows[] = {
        {"left only", {400.0f, 1000.0f, 0, 0.0f}, {}, {400.0f, 1000.0f, 0, 0.0f}},
        {"right only", {}, {250.0f, 990.0f, 0, 0.0f}, {250.0f, 990.0f, 0, 0.0f}},
        {"a side without frequency does not count", {400.0f, 0.0f, 0, 0.0f}, {50.0f, 1000.0f, 0, 0.0f},
         {50.0f, 1000.0f, 0, 0.0f}},
        {"1.0 Hz apart: one partial", {lL, 1000.0f, 0, 0.0f}, {lR, 1001.0f, 0, 0.0f},
         {(lL * lL + lR * lR) / (lL + lR), (1000.0f * lL + 1001.0f * lR) / (lL + lR), pan, 0.0f}},
        {"1.01 Hz apart: the louder side", {lL, 1000.0f, 0, 0.0f}, {lR, 1001.01f, 0, 0.0f}, {lL, 1000.0f, 0, 0.0f}},
        {"far apart and equal: the right side", {200.0f, 1000.0f, 0, 0.0f}, {200.0f, 1004.0f, 0, 0.0f},
         {200.0f, 1004.0f, 0, 0.0f}},
    };
    for (const MergeRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DLSpectrumBin> left = EmptyRow(), right = EmptyRow(), mixed = EmptyRow();
        left[50] = row.left;
        right[50] = row.right;
        mixed[7] = {123.0f, 80.0f, 5, 0.0f};  // stale: the mixed row is rebuilt
        DLMergeStereoBins(mixed.data(), left.data(), right.data());
        EXPECT_FLOAT_EQ(mixed[50].amplitude, row.merged.amplitude) << "merged amplitude wrong";
        EXPECT_FLOAT_EQ(mixed[50].frequency, row.merged.frequency) << "merged frequency wrong";
        EXPECT_EQ(mixed[50].pan, row.merged.pan) << "merged pan wrong";
        EXPECT_EQ(mixed[7].amplitude, 0.0f) << "the mixed row kept a bin neither side holds";
    }
    EXPECT_LT(pan, 0) << "a louder left side gave a pan towards the right";
}

TEST_F(SpectrumBins, BinsAreOrderedStrongestFirstLikeAPlainSort) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 20);
    std::vector<DLSpectrumBin> row = EmptyRow();
    for (auto& bin : row) bin.amplitude = static_cast<float>(level(random));  // many equal levels
    for (const uint32_t count : {0u, 1u, 2u, 60u, 64u}) {
        SCOPED_TRACE(testing::Message() << count << " bins");
        std::vector<uint32_t> index(count);
        for (uint32_t k = 0; k < count; ++k) index[k] = k;
        std::vector<uint32_t> stackStart(count + 1), stackEnd(count + 1);
        EXPECT_EQ(DLSortBinsByLevel(index.data(), row.data(), count, stackStart.data(), stackEnd.data()), 1u);
        std::vector<float> sorted;
        for (uint32_t k : index) sorted.push_back(row[k].amplitude);
        std::vector<float> expected;
        for (uint32_t k = 0; k < count; ++k) expected.push_back(row[k].amplitude);
        std::sort(expected.begin(), expected.end(), std::greater<float>());
        EXPECT_EQ(sorted, expected) << "the bins are not strongest first";
        std::vector<uint32_t> seen(index);
        std::sort(seen.begin(), seen.end());
        for (uint32_t k = 0; k < count; ++k) ASSERT_EQ(seen[k], k) << "the order lost or repeated a bin";
    }
}

// The lazy order settles each entry exactly where the whole sort puts it, ties included (the peak
// picking's notes depend on which of two equal bins is taken first), while the reader zeroes the bins
// it has taken as the picking does.
TEST_F(SpectrumBins, BinsSettledLazilyStandWhereTheWholeSortPutsThem) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> level(0, 6);
    for (const uint32_t count : {0u, 1u, 2u, 3u, 17u, 60u, 64u}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << count << " bins, trial " << trial);
            std::vector<DLSpectrumBin> row = EmptyRow();
            for (auto& bin : row) bin.amplitude = static_cast<float>(level(random));  // many ties
            std::vector<uint32_t> whole(count), lazy(count);
            for (uint32_t k = 0; k < count; ++k) whole[k] = lazy[k] = k;
            std::vector<uint32_t> stackStart(count + 1), stackEnd(count + 1);
            DLSortBinsByLevel(whole.data(), row.data(), count, stackStart.data(), stackEnd.data());
            QuickSortProgress progress;
            DLBeginBinOrder(count, stackStart.data(), stackEnd.data(), &progress);
            for (uint32_t k = 0; k < count; ++k) {
                DLSettleBinOrder(lazy.data(), row.data(), k, stackStart.data(), stackEnd.data(), &progress);
                ASSERT_EQ(lazy[k], whole[k]) << "entry " << k << " settled on another bin";
                row[lazy[k]].amplitude = 0.0f;
            }
        }
    }
}

}  // namespace
