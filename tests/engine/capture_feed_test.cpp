// The capture road of the fepping input: while a writer thread grows a stereo capture file and signals
// the fepping task, only whole blocks (with their look-ahead) are read and queued, in order, each
// holding exactly the captured samples of its frames (silence only before the capture's start), and
// finishing the capture ends the task. The worker budget is fixed; every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "../document/track_fixture.h"
#include "audio_io/capture_control.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_temp_files.h"
#include "platform/folders.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

struct CapturedBlock {
    int32_t block;
    int32_t section;
    std::vector<float> channels[3];
};

std::mutex capturedLock;
std::vector<CapturedBlock> captured;

void RecordCapturedBlock(DLBlockState* state) {
    CapturedBlock b{state->block, state->section, {}};
    for (uint32_t c = 0; c < state->channelGroupCount && c < 3; ++c) {
        const float* input = state->bandSignals[c].slots[0];
        b.channels[c].assign(input, input + DLBlockBufferSamples);
    }
    std::lock_guard<std::mutex> guard(capturedLock);
    captured.push_back(std::move(b));
}

size_t CapturedCount() {
    std::lock_guard<std::mutex> guard(capturedLock);
    return captured.size();
}

// Never 0, different in each channel, so a block padded with silence shows.
int32_t CaptureSample(uint32_t frame, uint32_t channel) {
    return channel == 0 ? 1 + static_cast<int32_t>(frame % 1000) : -1 - static_cast<int32_t>(frame % 777);
}

class CaptureRoad : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        savedPhysical = PhysicalCPUCount;
        savedLogical = LogicalCPUCount;
        PhysicalCPUCount = 2;
        LogicalCPUCount = 2;
        captured.clear();
        DLBlockWork = kStandardBlockWork;
        DLBlockWork.analyse = RecordCapturedBlock;
    }
    void TearDown() override {
        if (RecordingActive.load() != 0) DLFinishRecording();
        EXPECT_TRUE(WaitUntil(20.0, [] { return FeppingTaskExists.load() == 0; })) << "the capture's task was left running";
        DLBlockWork = kStandardBlockWork;
        PhysicalCPUCount = savedPhysical;
        LogicalCPUCount = savedLogical;
        CapturedByteCount = 0;
        AnalysisSliceStoreFree();
        DLSourceWaveFreeBuffers(3);
        DLSourceWaveResetFormat();
        AnalysisChannelSlots = 1;
        TrackTableFixture::TearDown();
    }
    int32_t savedPhysical = 1;
    int32_t savedLogical = 1;
};

}  // namespace

TEST_F(CaptureRoad, GrowingStereoCaptureQueuesOnlyWholeBlocks) {
    const int32_t track = AddTrack(FixtureTrack{});
    ASSERT_GE(track, 0);
    WaveFormat& trackFormat = DLTracks[track].sourceFormat;
    trackFormat = WaveFormat{kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0, 0};
    DLTrackPrepareAnalysis(-1, 1, kAnalysisModeDefault);
    const uint32_t hop = DLTracks[track].frameSize;
    const uint32_t blockFrames = DLBlockFrames;
    const uint32_t lead = DLOverlapFrames;
    ASSERT_GT(hop, 0u);
    // Block b reads frames up to (b + 1) F + L, and is read once they are written (the first block
    // waits for one look-ahead more); with 4 F + L frames and half a block, blocks 0 to 3 are whole and
    // the fifth is half written.
    const uint32_t wholeBlocks = 4;
    const uint32_t totalFrames = (wholeBlocks * blockFrames + lead) * hop + blockFrames * hop / 2;

    TestWaveFormat layout;
    layout.channels = 2;
    layout.frames = totalFrames;
    // The capture writes the track's first temporary wave file, which the fepping task reads.
    DLTracks[track].audioTrack = static_cast<uint16_t>(track);
    char16_t widePath[kFolderPathCapacity];
    GetSharedFolderPath(widePath, DLTrackTempFileName(track, u"fw", 0).text);
    const std::string path = WideToUtf8(widePath);
    {
        const std::vector<uint8_t> header = TestWaveHeader(layout);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                                    static_cast<std::streamsize>(header.size()));
    }
    auto* format = static_cast<WaveFormat*>(std::calloc(1, sizeof(WaveFormat)));
    *format = trackFormat;
    DLSourceWaveResetFormat();
    DLSourceWave.format = format;
    DLSourceWave.formatSize = sizeof(WaveFormat);
    AnalysisChannelSlots = 3;
    ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
    DLFeed = DLFeedPositions{};
    CapturedByteCount = 0;
    FeppingInputLayerRecording.store(-1);
    FeppingStopRequested.store(0);
    ASSERT_TRUE(DLStartCapture(true, 0, false)) << "the capture's task was not started";

    std::thread writer([&] { GrowTestCapture(path, layout, CaptureSample, 2); });
    writer.join();
    ASSERT_TRUE(WaitUntil(10.0, [&] { return CapturedCount() >= wholeBlocks; })) << "whole blocks were not queued";
    SleepMs(300);  // time enough for a wrongly queued partial block to show
    DLFinishRecording();
    ASSERT_TRUE(WaitUntil(10.0, [] { return FeppingTaskExists.load() == 0; })) << "finishing the capture left the task waiting";

    std::vector<CapturedBlock> blocks;
    {
        std::lock_guard<std::mutex> guard(capturedLock);
        blocks = captured;
    }
    std::sort(blocks.begin(), blocks.end(), [](const CapturedBlock& a, const CapturedBlock& b) { return a.block < b.block; });
    ASSERT_EQ(blocks.size(), wholeBlocks) << "a block was queued before it was whole, or a whole block was lost";
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(blocks[b].block, static_cast<int32_t>(b)) << "capture blocks were not numbered in order";
        EXPECT_EQ(blocks[b].section, -1) << "a capture block was given a section";
        const int64_t readStart = static_cast<int64_t>(b) * blockFrames * hop - static_cast<int64_t>(lead) * hop;
        for (uint32_t c = 0; c < 3; ++c) {
            ASSERT_EQ(blocks[b].channels[c].size(), static_cast<size_t>(DLBlockBufferSamples));
            size_t wrong = 0;
            for (size_t i = 0; i < blocks[b].channels[c].size(); ++i) {
                const int64_t frame = readStart + static_cast<int64_t>(i);
                float expected = 0.0f;
                if (frame >= 0) {
                    const int32_t left = CaptureSample(static_cast<uint32_t>(frame), 0);
                    const int32_t right = CaptureSample(static_cast<uint32_t>(frame), 1);
                    int32_t mix = left + right;
                    mix += mix > 0 ? 1 : (mix < 0 ? -1 : 0);
                    expected = static_cast<float>(c == 0 ? mix / 2 : (c == 1 ? left : right));
                }
                if (blocks[b].channels[c][i] != expected) ++wrong;
            }
            EXPECT_EQ(wrong, 0u) << "channel " << c << " of the block does not hold the captured samples";
        }
    }
    // The first block reads F + L frames, each later one F; the position counts interleaved bytes.
    const uint64_t framesRead = static_cast<uint64_t>(blockFrames + lead + (wholeBlocks - 1) * blockFrames) * hop;
    EXPECT_EQ(DLFeed.bytePosition, framesRead * 4) << "the byte position did not advance by the interleaved bytes read";
}
