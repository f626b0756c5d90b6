// Analysis workers on a real run: blocks analysed out of order are still stored in block order, each
// block stores its half-shifted frame range, a stop in the middle of a run ends it without a hang, a
// mode asked for while a block is analysed reaches the run record of every block taken after it, two
// runs one after the other each analyse by their own mode and what is published after a run does not
// change the mode its notes count as made in, a run keeps its own block sizes, channels, mode and
// frequency range when another set-up publishes its settings while it runs, once the feed is done an
// idle worker frees its state while the last block still runs, and channel buffers the workers give
// back carry each later block's own samples.
// The worker budget is fixed through the processor counts; the per-block work is replaced by the
// test's own (a slower analysis of one block) and every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/notes/slice_store.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/run_settings.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "platform/system_info.h"
#include "platform/task.h"

namespace {

struct StoredBlock {
    int32_t block;
    int32_t from;
    int32_t to;
    uint32_t channelGroups;
};

std::mutex storedLock;
std::vector<StoredBlock> stored;
std::atomic<int32_t> slowBlock{-1};
std::atomic<int32_t> stopAtBlock{-1};

void SlowOneBlock(DLBlockState* state) {
    if (state->block == stopAtBlock.load()) FeppingStopRequested.store(1);
    if (state->block == slowBlock.load()) SleepMs(150);
}

// The run each analysed block was given: the mode code, the voice flag and the block's lowest
// fundamental sought.
struct BlockRun {
    int32_t block;
    uint16_t modeCode;
    uint8_t voice;
    float fundamentalMin;
};
std::vector<BlockRun> blockRuns;

void RecordBlockRun(DLBlockState* state) {
    std::lock_guard<std::mutex> guard(storedLock);
    blockRuns.push_back({state->block, state->run.modeCode, state->run.modeVoice, state->fundamentalMin});
}

// Block 0 asks for voice mode at the next block (as a worker would between blocks) and is slow, so that
// every later block is taken after the request.
void AskForVoiceModeInBlock0(DLBlockState* state) {
    RecordBlockRun(state);
    if (state->block != 0) return;
    DLSetAnalysisMode(kModeVoiceFew, true);
    SleepMs(50);
}

// What each analysed block was given: its frames in the block buffer, and the block size, margin,
// channel groups and mode code of the run record it analyses by.
struct BlockGeometry {
    int32_t block;
    uint32_t firstFrame;
    int32_t endFrame;
    uint32_t blockFrames;
    uint32_t overlapFrames;
    uint32_t channelGroups;
    uint16_t modeCode;
    float highestFrequency;
};
std::vector<BlockGeometry> blockGeometry;
std::atomic<bool> otherSettingsPublished{false};

// Block 0 publishes the settings another set-up would (a 16-frame block with an 8-frame margin, three
// channel slots, the low mode, an 8 kHz top frequency) while the run goes on; the other blocks wait until it has, so every
// block after the first two is handed over after it.
void PublishOtherSettingsInBlock0(DLBlockState* state) {
    {
        std::lock_guard<std::mutex> guard(storedLock);
        blockGeometry.push_back({state->block, state->firstFrame, state->endFrame, state->run.blockFrames,
                                 state->run.overlapFrames, state->run.channelGroups, state->run.modeCode,
                                 state->run.highestFrequency});
    }
    if (state->block != 0) {
        for (int i = 0; i < 500 && !otherSettingsPublished.load(); ++i) SleepMs(10);
        return;
    }
    DLBlockFrames = 16;
    DLOverlapFrames = 8;
    DLRunOverlapFrames = 8;
    AnalysisChannelSlots = 3;
    DLSetAnalysisMode(kModeLowPair, false);
    DLRunSettingsTakeGeometry(&DLCurrentRun);
    DLCurrentRun.highestFrequency = 8000.0f;
    DLHighestFrequency = 8000.0f;
    otherSettingsPublished.store(true);
}

// A slow block that says while it runs, and a release that counts the workers freeing their state
// meanwhile.
std::atomic<bool> slowBlockRunning{false};
std::atomic<int32_t> releasedWhileSlowBlockRan{0};

void SlowBlockSaysItRuns(DLBlockState* state) {
    if (state->block != slowBlock.load()) {
        // Any other block waits until the slow one runs, so that each worker holds a block of its own
        // (a worker that never took a block has no state to free).
        for (int i = 0; i < 500 && !slowBlockRunning.load(); ++i) SleepMs(10);
        return;
    }
    slowBlockRunning.store(true);
    // Runs until another worker has freed its state meanwhile, or long enough to show that none will:
    // a loaded machine may take a while to finish the other block, but not five seconds.
    for (int i = 0; i < 500 && releasedWhileSlowBlockRan.load() == 0; ++i) SleepMs(10);
    slowBlockRunning.store(false);
}

void CountRelease(DLBlockState* state) {
    if (slowBlockRunning.load()) releasedWhileSlowBlockRan.fetch_add(1);
    kStandardBlockWork.release(state);
}

// The first and last input sample of each analysed block.
struct BlockSamples {
    int32_t block;
    float first;
    float last;
};
std::vector<BlockSamples> blockSamples;

void RecordSamples(DLBlockState* state) {
    const float* input = state->bandSignals[0].slots[0];
    std::lock_guard<std::mutex> guard(storedLock);
    blockSamples.push_back({state->block, input != nullptr ? input[0] : -1.0f,
                            input != nullptr ? input[DLBlockBufferSamples - 1] : -1.0f});
}

void RecordStore(DLBlockState* state, int32_t from, int32_t to) {
    kStandardBlockWork.store(state, from, to);
    std::lock_guard<std::mutex> guard(storedLock);
    stored.push_back({state->block, from, to, state->channelGroupCount});
}

// Runs fn on its own thread and waits at most seconds for it; false when it did not return in time.
template <typename Fn>
bool FinishesWithin(double seconds, Fn fn) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([fn, done] {
        fn();
        done->store(true);
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done->load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done->load();
}

class WorkerRun : public ::testing::Test {
protected:
    void SetUp() override {
        savedPhysical = PhysicalCPUCount;
        savedLogical = LogicalCPUCount;
        savedFepMode = FepAnalysisMode;
        PhysicalCPUCount = 4;  // a budget of four workers
        LogicalCPUCount = 4;
        FeppingStopRequested.store(0);
        slowBlock.store(-1);
        stopAtBlock.store(-1);
        stored.clear();
        blockRuns.clear();
        blockSamples.clear();
        blockGeometry.clear();
        otherSettingsPublished.store(false);
        slowBlockRunning.store(false);
        releasedWhileSlowBlockRan.store(0);
        DLBlockWork = kStandardBlockWork;
        DLBlockWork.analyse = SlowOneBlock;
        DLBlockWork.store = RecordStore;
    }
    void TearDown() override {
        DLBlockWork = kStandardBlockWork;
        FeppingStopRequested.store(0);
        PhysicalCPUCount = savedPhysical;
        LogicalCPUCount = savedLogical;
        FepAnalysisMode = savedFepMode;
        AnalysisSliceStoreFree();
        DLResetRunSettings();
    }
    // Hands blocks 0 .. count - 1 of the capture road to the workers.
    static void QueueBlocks(int32_t count) {
        for (int32_t b = 0; b < count; ++b) {
            float* channels[3] = {nullptr, nullptr, nullptr};
            ASSERT_TRUE(DLAssignBlockToWorker(channels, 32u * static_cast<uint32_t>(b), 0, b, b == count - 1, -1))
                << "no worker took block " << b;
        }
    }
    int32_t savedPhysical = 1;
    int32_t savedLogical = 1;
    uint16_t savedFepMode = 0;
};

}  // namespace

TEST_F(WorkerRun, SlowFirstBlockStillStoresFirst) {
    AnalysisRun run(44100);
    ASSERT_EQ(DLWorkerCount, 2u) << "an unsectioned run should have two workers";
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    slowBlock.store(0);
    QueueBlocks(4);
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the run did not finish";
    ASSERT_EQ(stored.size(), 4u) << "not every block was stored";
    const int32_t lead = 32;
    const int32_t half = 16;
    for (int32_t b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(stored[b].block, b) << "blocks were stored out of order";
        EXPECT_EQ(stored[b].from, b == 0 ? lead : lead - half) << "wrong first stored frame";
        EXPECT_EQ(stored[b].to, b == 3 ? lead + 32 : lead + 32 - half) << "wrong end of the stored frames";
    }
}

TEST_F(WorkerRun, StereoBlocksReachTheWorkersWithThreeChannels) {
    AnalysisRun run(44100, 3);
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    QueueBlocks(2);
    ASSERT_NE(DLAnalysisWindowTable, nullptr) << "the run has no analysis window table";
    ASSERT_NE(DLBandCount, 0u) << "the run has no band filters";
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the run did not finish";
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].channelGroups, 3u) << "a stereo block was not analysed as mix, left and right";
    // The run's end frees its shared tables.
    EXPECT_EQ(DLAnalysisWindowTable, nullptr) << "the analysis window table outlived the run";
    EXPECT_EQ(DLAnalysisWindowLength, 0u);
    EXPECT_EQ(DLBandCount, 0u) << "the band filters outlived the run";
}

TEST_F(WorkerRun, StopMidRunEndsWithoutAHang) {
    AnalysisRun run(44100);
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    slowBlock.store(0);
    stopAtBlock.store(1);  // block 1 waits for the slow block 0 when the stop arrives
    std::atomic<bool> queued{false};
    ASSERT_TRUE(FinishesWithin(10.0, [&queued] {
        for (int32_t b = 0; b < 6; ++b) {
            float* channels[3] = {nullptr, nullptr, nullptr};
            DLAssignBlockToWorker(channels, 32u * static_cast<uint32_t>(b), 0, b, false, -1);
        }
        queued.store(true);
        DLAnalysisFinish();
    })) << "a stop in the middle of a run left the feed or the finish waiting for ever";
    EXPECT_TRUE(queued.load());
    EXPECT_LT(stored.size(), 6u) << "a stopped run went on storing every block";
    EXPECT_EQ(DLWorkerCount, 0u) << "the worker table was not freed";
}

TEST_F(WorkerRun, AModeAskedForBetweenBlocksReachesEveryWorkersRun) {
    AnalysisRun run(44100);
    ASSERT_EQ(DLWorkerCount, 2u);
    ASSERT_EQ(DLCurrentRun.modeVoice, 0) << "the run must not start in voice mode";
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    DLBlockWork.analyse = AskForVoiceModeInBlock0;
    QueueBlocks(6);
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the run did not finish";
    ASSERT_EQ(blockRuns.size(), 6u) << "not every block was analysed";
    for (const BlockRun& b : blockRuns) {
        SCOPED_TRACE(testing::Message() << "block " << b.block);
        // Block 1 may be taken while block 0 is still asking; every block after them is taken later.
        if (b.block < 2) continue;
        EXPECT_EQ(b.modeCode, kModeVoiceFew) << "a block taken after the request kept the old mode";
        EXPECT_EQ(b.voice, 1) << "a block taken after the request did not analyse in voice mode";
        EXPECT_FLOAT_EQ(b.fundamentalMin, 80.0f) << "the block's fundamental range is not the new mode's";
    }
    EXPECT_EQ(pendingMode.load(), kNoPendingMode) << "the pending mode was never applied";
    EXPECT_EQ(modeVoice, 1) << "the view of the run does not show the applied mode";
}

TEST_F(WorkerRun, EachRunAnalysesByItsOwnModeWhateverIsPublishedAfterIt) {
    FepAnalysisMode = kModeVoiceFew;
    AnalysisRun run(44100);  // the first run, in voice mode
    DLBlockWork.analyse = RecordBlockRun;
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    QueueBlocks(3);
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the first run did not finish";

    // A set-up without workers (the unpitched buffer's) publishes the options' next mode.
    FepAnalysisMode = kModeDense;
    DLAnalysisStart(false, true);
    ASSERT_EQ(modeDense, 1) << "the set-up did not publish its mode to the views";
    EXPECT_EQ(LastAnalysisModeCode(), kModeVoiceFew)
        << "recognition would not see the mode the first run's notes were made in";

    // The second run, in the dense mode, with nothing put back in between.
    DLAnalysisStart(false, false);
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    QueueBlocks(3);
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the second run did not finish";
    EXPECT_EQ(LastAnalysisModeCode(), kModeDense) << "recognition does not see the second run's mode";

    ASSERT_EQ(blockRuns.size(), 6u) << "not every block of the two runs was analysed";
    for (size_t i = 0; i < blockRuns.size(); ++i) {
        const bool first = i < 3;
        SCOPED_TRACE(testing::Message() << (first ? "first" : "second") << " run, block " << blockRuns[i].block);
        EXPECT_EQ(blockRuns[i].modeCode, first ? kModeVoiceFew : kModeDense) << "the block was not given its run's mode";
        EXPECT_EQ(blockRuns[i].voice, first ? 1 : 0) << "the block's voice flag is not its run's";
        EXPECT_FLOAT_EQ(blockRuns[i].fundamentalMin, first ? 80.0f : 31.0f) << "the block's range is not its run's";
    }
}

TEST_F(WorkerRun, ARunKeepsItsOwnSizesChannelsModeAndRangeWhateverIsPublishedWhileItRuns) {
    FepAnalysisMode = kModeVoiceFew;
    AnalysisRun run(44100);  // 32-frame blocks with a 32-frame margin, mono, voice mode
    ASSERT_EQ(DLWorkerCount, 2u);
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    DLBlockWork.analyse = PublishOtherSettingsInBlock0;
    const uint32_t savedBlockFrames = DLBlockFrames;
    const uint32_t savedOverlapFrames = DLOverlapFrames;
    const float savedHighest = DLHighestFrequency;
    QueueBlocks(6);
    const bool finished = FinishesWithin(10.0, [] { DLAnalysisFinish(); });
    DLBlockFrames = savedBlockFrames;
    DLOverlapFrames = savedOverlapFrames;
    DLHighestFrequency = savedHighest;
    ASSERT_TRUE(finished) << "the run did not finish";
    ASSERT_TRUE(otherSettingsPublished.load());
    EXPECT_EQ(LastAnalysisModeCode(), kModeVoiceFew) << "the run's mode is not the one it started with";

    ASSERT_EQ(blockGeometry.size(), 6u) << "not every block was analysed";
    ASSERT_EQ(stored.size(), 6u) << "not every block was stored";
    for (int32_t b = 0; b < 6; ++b) {
        SCOPED_TRACE(testing::Message() << "block " << b);
        const auto given = std::find_if(blockGeometry.begin(), blockGeometry.end(),
                                        [b](const BlockGeometry& g) { return g.block == b; });
        ASSERT_NE(given, blockGeometry.end());
        EXPECT_EQ(given->firstFrame, 32u) << "the block's margin is not its run's";
        EXPECT_EQ(given->endFrame, 64) << "the block's length is not its run's";
        EXPECT_EQ(given->blockFrames, 32u) << "the block's record does not hold its run's block size";
        EXPECT_EQ(given->overlapFrames, 32u) << "the block's record does not hold its run's margin";
        EXPECT_EQ(given->channelGroups, 1u) << "the block's record does not hold its run's channels";
        EXPECT_EQ(given->modeCode, kModeVoiceFew) << "the block was not given its run's mode";
        EXPECT_FLOAT_EQ(given->highestFrequency, 22050.0f) << "the block's record does not hold its run's range";
        // Stored in order, each from half a block (of the run's 32 frames) before it.
        EXPECT_EQ(stored[b].block, b);
        EXPECT_EQ(stored[b].from, b == 0 ? 32 : 16) << "wrong first stored frame";
        EXPECT_EQ(stored[b].to, b == 5 ? 64 : 48) << "wrong end of the stored frames";
        EXPECT_EQ(stored[b].channelGroups, 1u) << "a mono run's block was analysed with other channels";
    }
}

TEST_F(WorkerRun, AnIdleWorkerFreesItsStateWhileTheLastBlockStillRuns) {
    AnalysisRun run(44100);
    ASSERT_EQ(DLWorkerCount, 2u);
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    DLBlockWork.analyse = SlowBlockSaysItRuns;
    DLBlockWork.release = CountRelease;
    slowBlock.store(1);  // block 0 ends once block 1 runs; the other worker is still on block 1
    QueueBlocks(2);
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the run did not finish";
    ASSERT_EQ(stored.size(), 2u) << "stopping the idle worker lost a block";
    EXPECT_EQ(stored[1].block, 1);
    EXPECT_GE(releasedWhileSlowBlockRan.load(), 1)
        << "the idle worker kept its state until the last block was stored";
}

TEST_F(WorkerRun, GivenBackBuffersCarryEachLaterBlocksOwnSamples) {
    AnalysisRun run(44100);
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    DLBlockWork.analyse = RecordSamples;
    const int32_t count = 12;
    for (int32_t b = 0; b < count; ++b) {
        float* channels[3] = {DLTakeChannelBuffer(), nullptr, nullptr};
        ASSERT_NE(channels[0], nullptr);
        for (uint32_t i = 0; i < DLBlockBufferSamples; ++i) channels[0][i] = static_cast<float>(b + 1);
        ASSERT_TRUE(DLAssignBlockToWorker(channels, 32u * static_cast<uint32_t>(b), 0, b, b == count - 1, -1));
    }
    ASSERT_TRUE(FinishesWithin(10.0, [] { DLAnalysisFinish(); })) << "the run did not finish";
    ASSERT_EQ(blockSamples.size(), static_cast<size_t>(count)) << "not every block was analysed";
    for (const BlockSamples& b : blockSamples) {
        SCOPED_TRACE(testing::Message() << "block " << b.block);
        EXPECT_EQ(b.first, static_cast<float>(b.block + 1)) << "a block saw another block's samples";
        EXPECT_EQ(b.last, static_cast<float>(b.block + 1)) << "a block saw another block's samples";
    }
}
