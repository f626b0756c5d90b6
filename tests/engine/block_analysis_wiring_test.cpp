// The per-block analysis a worker runs: on the default path (`polyphony` 0) a block publishes its
// empty peak frames, note window and open tracks at once and finds no pitched peaks; on the pitched
// path it finds its peaks and hands the shared frames to its successor, which borrows the last one;
// a block frees its predecessor's hand-over record once stored; and a block waiting for a predecessor
// that a stop abandoned gives up when the stop comes instead of waiting for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

#include "engine/analysis/block_analysis.h"
#include "engine/analysis/block_handover.h"
#include "engine/fepping/fepping_state.h"
#include "synthetic_block_fixture.h"

namespace {

// A second worker state for the block after the fixture's block, in the same (capture) road.
class NextBlock {
public:
    explicit NextBlock(const DLBlockState* previous) : state_(std::make_unique<DLBlockState>()) {
        made_ = DLWorkerContextInit(state_.get());
        EXPECT_TRUE(made_) << "a second worker state could not be set up";
        state_->block = previous->block + 1;
        state_->firstBlock = previous->firstBlock;
        state_->section = previous->section;
        state_->fundamentalMin = previous->fundamentalMin;
        state_->fundamentalMax = previous->fundamentalMax;
        state_->choiceFrequencyMax = previous->choiceFrequencyMax;
    }
    ~NextBlock() {
        if (made_) DLWorkerContextFree(state_.get());
    }
    NextBlock(const NextBlock&) = delete;
    NextBlock& operator=(const NextBlock&) = delete;
    DLBlockState* state() { return state_.get(); }

private:
    std::unique_ptr<DLBlockState> state_;
    bool made_ = false;
};

uint32_t PeaksIn(const DLBlockState* state) {
    uint32_t n = 0;
    for (uint32_t row = 0; row < state->tableFrames; ++row) n += state->peakCounts[row];
    return n;
}

TEST(BlockAnalysis, TheDefaultPathPublishesEmptyStagesAtOnceAndFindsNoPeaks) {
    SyntheticBlock block(0, 1);
    ASSERT_EQ(polyphony, 0) << "the run did not take the default path";
    block.Fill({{0, 6000.0f, 220.0}, {0, 3000.0f, 440.0}});
    DLAnalyseBlockFrames(block.state());
    EXPECT_EQ(DLHandoverStage(block.state()), 6u) << "the block did not publish up to its open tracks";
    EXPECT_EQ(PeaksIn(block.state()), 0u) << "the default path found pitched peaks";

    NextBlock next(block.state());
    DLAnalyseBlockFrames(next.state());
    EXPECT_EQ(next.state()->previousPeakCount, 0u) << "an empty peak frame handed over holds peaks";
    EXPECT_EQ(DLHandoverRecordCount(), 2u) << "each block should hold its own record";
    DLBlockStateRelease(next.state());
    EXPECT_EQ(DLHandoverRecordCount(), 1u) << "storing a block did not free its predecessor's record";
    EXPECT_EQ(DLHandoverStage(next.state()), 6u) << "freeing the predecessor touched the block's own record";
    DLBlockStateRelease(nullptr);
    EXPECT_EQ(DLHandoverRecordCount(), 0u) << "the stop left hand-over records behind";
}

TEST(BlockAnalysis, ThePitchedPathFindsPeaksAndLendsTheSharedFramesToTheNextBlock) {
    SyntheticBlock block(4, 1);
    block.Fill({{0, 6000.0f, 220.0}, {0, 3000.0f, 440.0}, {0, 2000.0f, 660.0}});
    DLAnalyseBlockFrames(block.state());
    EXPECT_EQ(DLHandoverStage(block.state()), 6u) << "the pitched path left its successor waiting";
    const int32_t last = block.state()->endFrame - 1;
    const std::vector<DLSpectralPeak> lastPeaks = block.Peaks(last);
    ASSERT_FALSE(lastPeaks.empty()) << "the block's last frame holds no peaks";
    EXPECT_NEAR(lastPeaks[0].frequency, 220.0f, 1.0f) << "the loudest peak is not the 220 Hz fundamental";

    NextBlock next(block.state());
    const double shift = 2.0 * M_PI * 220.0 * DLBlockFrames * block.run().frameSize() / 44100.0;
    float* input = next.state()->bandSignals[0].slots[0];
    for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
        input[n] = static_cast<float>(6000.0 * std::sin(2.0 * M_PI * 220.0 * n / 44100.0 + 0.3 + shift));
    }
    DLAnalyseBlockFrames(next.state());
    // The last frame is handed on as picked and bridged, before the previous block's final clean-up.
    ASSERT_GE(next.state()->previousPeakCount, lastPeaks.size())
        << "the next block did not borrow the previous block's last frame";
    bool fundamental = false;
    for (uint32_t i = 0; i < next.state()->previousPeakCount; ++i) {
        fundamental = fundamental || next.state()->previousPeaks[i].frequency == lastPeaks[0].frequency;
    }
    EXPECT_TRUE(fundamental) << "the borrowed frame is not the previous block's last one";
    uint32_t count = 0;
    const DLSpectralPeak* first = DLFramePeaks(next.state(), static_cast<int32_t>(next.state()->firstFrame), &count);
    ASSERT_GT(count, 0u) << "the next block's first frame holds no peaks";
    EXPECT_NEAR(first[0].frequency, 220.0f, 1.0f) << "the next block's first frame lost the fundamental";
    DLBlockStateRelease(nullptr);
}

TEST(BlockAnalysis, AWaitForAnAbandonedPredecessorEndsWithTheStop) {
    FeppingStopRequested.store(0);
    DLBlockState waiting{};
    waiting.firstFrame = 32;
    waiting.endFrame = 64;
    std::vector<DLSpectralPeak> peaks(8 * kMaxFramePeaks);
    std::vector<uint16_t> counts(8, 0);
    DLHandoverWorkerFields fields{};
    fields.blockIndex = 5;
    fields.sectionFirstBlock = 0;
    fields.sectionKey = 77;
    fields.peaks = peaks.data();
    fields.peakCounts = counts.data();
    DLHandoverBindWorker(&waiting, fields);

    auto taken = std::async(std::launch::async, [&waiting] {
        DLSpectralPeak* borrowed = nullptr;
        uint32_t count = 0;
        return DLHandoverGetPeakFrames(&waiting, &borrowed, &count);
    });
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the block stopped waiting for its predecessor without a stop";
    FeppingStopRequested.store(1);
    const bool ended = taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    FeppingStopRequested.store(0);
    if (!ended) {
        // Release the waiting thread so the test ends: the predecessor appears after all.
        DLBlockState previous{};
        previous.firstFrame = 32;
        DLHandoverWorkerFields before = fields;
        before.blockIndex = 4;
        DLHandoverBindWorker(&previous, before);
        DLHandoverCreate(&previous);
        DLHandoverPutPeakFrames(&previous, 32, 32);
        taken.wait();
        DLHandoverUnbindWorker(&previous);
    }
    EXPECT_TRUE(ended) << "a block kept waiting for a predecessor that a stop abandoned";
    EXPECT_EQ(taken.get(), 32) << "a given-up wait did not answer as a block without predecessor";
    DLHandoverUnbindWorker(&waiting);
    DLHandoverFree(nullptr);
}

}  // namespace
