// Fepping WAVE files end to end through DLOpenWaveFile and the fepping task: which files are refused
// with which key, which are fepped from a 16-bit copy in FepWaves (and under which name), what each
// analysed channel of a block holds (mix, first and second channel, silence before and after the
// file), that a stereo block reaches the segmentation as three channel modes, that a stop or a worker
// that cannot start ends the fep cleanly, and what the task does to the layers of a fixture track.
// The worker budget is fixed through the processor counts; the per-block work is the test's own
// (recording each block's samples), and every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "../document/track_fixture.h"
#include "support/shown_messages.h"
#include "document/harmonics/sine_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/section_plan.h"
#include "engine/fepping/wave_copy.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/segmentation_drivers.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"
#include "support/wait_until.h"
#include "fep_run_fixture.h"
#include "test_wave_writer.h"

namespace {

// What a worker saw of one block.
struct SeenBlock {
    int32_t block;
    int32_t section;
    // Nonzero on the block that ends its run. With two blocks the edge test expects 0 and then 1.
    uint8_t last;
    uint32_t groups;                  // channel groups of the block state
    std::vector<float> channels[3];   // each group's input samples
    double leftBandLevel = 0.0;       // segmented level in the left and right columns (when segmented)
    double rightBandLevel = 0.0;
};

// Guards seen while the workers append to it and the test copies it. The clears in SetUp and Fep
// take no lock because they come before DLOpenWaveFile starts that fep's workers.
std::mutex seenLock;
// Blocks arrive here in the order the workers finish them, which need not be block order, so read
// them through SeenInOrder.
std::vector<SeenBlock> seen;
// This and the next two are the switches of RecordBlock: the test thread sets them before a fep
// and the worker threads read them during it, hence the atomics. SetUp puts them back to off.
std::atomic<bool> segmentBlocks{false};
// The block at which RecordBlock asks for a stop; -1 matches no block.
std::atomic<int32_t> fepStopAtBlock{-1};
std::atomic<int32_t> blockDelayMs{0};

// Stands in for the block analysis through DLBlockWork.analyse and runs on the worker threads. It
// copies what a test needs out of the block state, so the checks can run after the task has ended.
// It finds no notes itself.
void RecordBlock(DLBlockState* state) {
    // The request is raised before the sleep below, so it is already visible while this and other
    // blocks are still being held up.
    if (state->block == fepStopAtBlock.load()) FeppingStopRequested.store(1);
    if (blockDelayMs.load() > 0) SleepMs(blockDelayMs.load());
    // The values follow the field order of SeenBlock. The empty braces leave all three channel
    // vectors empty, and those of absent groups stay so.
    SeenBlock b{state->block, state->section, state->last, state->channelGroupCount, {}, 0.0, 0.0};
    // The limit of 3 keeps the index inside channels, while groups still records the full count,
    // so a surplus group would show in the tests' group checks.
    for (uint32_t c = 0; c < state->channelGroupCount && c < 3; ++c) {
        const float* input = state->bandSignals[c].slots[0];
        b.channels[c].assign(input, input + DLBlockBufferSamples);
    }
    // Samples are copied before this step, so the recorded input is what the worker was handed,
    // whatever the segmentation does to the state.
    if (segmentBlocks.load()) {
        DLSegmentWorkerBlock(state);
        // endFrame itself is not included. The two levels are plain sums over the records and
        // layers of these frames, so they only mean something when compared with each other.
        for (int32_t f = static_cast<int32_t>(state->firstFrame); f < state->endFrame; ++f) {
            uint32_t count = 0;
            const DLBandRecord* records = DLBandRingFrame(state, f, &count);
            for (uint32_t k = 0; k < count; ++k) {
                for (uint32_t h = 0; h < kBandRecordLayers; ++h) {
                    b.leftBandLevel += records[k].layers[h][kBandColumnLeft];
                    b.rightBandLevel += records[k].layers[h][kBandColumnRight];
                }
            }
        }
    }
    // The lock is taken only for the append. Holding it during the sleep or the segmentation would
    // make the workers wait for each other and run one at a time.
    std::lock_guard<std::mutex> guard(seenLock);
    seen.push_back(std::move(b));
}

// Used as DLBlockWork.prepare to make the set-up of each worker fail.
bool RefuseSetUp(DLBlockState*) { return false; }

// The blocks seen so far, in block order.
std::vector<SeenBlock> SeenInOrder() {
    // The guard lasts until the copy is made and sorted, so callers work on their own vector and
    // need no lock.
    std::lock_guard<std::mutex> guard(seenLock);
    std::vector<SeenBlock> copy = seen;
    std::sort(copy.begin(), copy.end(), [](const SeenBlock& a, const SeenBlock& b) { return a.block < b.block; });
    return copy;
}

// A recognisable sample that is a multiple of 256, so 8-bit files hold it exactly.
int32_t SampleRamp(uint32_t frame, uint32_t channel) {
    // The remainder runs from 0 to 199, so samples lie between -25600 and 25344. Frame 1 of
    // channel 0 gives (7 - 100) * 256 = -23808, and frame 0 of channel 1 gives (13 - 100) * 256 =
    // -22272. The channels of one frame differ, so swapped channels are noticed.
    return (static_cast<int32_t>((frame * 7 + channel * 13) % 200) - 100) * 256;
}

// The full path comes back as UTF-8, so that it can be compared with the converted FeppingReadPath
// and also be handed to the file functions.
std::string FepWavesFile(const std::string& name) {
    char16_t path[2048];
    GetFepWavesPath(path, Utf8ToWide(name).c_str());
    return WideToUtf8(path);
}

// Runs real feps with the block analysis replaced by RecordBlock. A test sets its switches first,
// calls Fep, and then checks the recorded blocks, the shown messages and the fep's global state.
class WaveFep : public FepRunFixture {
protected:
    void SetUp() override {
        FepRunFixture::SetUp();
        // The switches are globals that outlive a test, so a stop or a delay set by one test would
        // otherwise act in the next.
        segmentBlocks.store(false);
        fepStopAtBlock.store(-1);
        blockDelayMs.store(0);
        seen.clear();
        DLBlockWork.analyse = RecordBlock;
    }

    // Starts a fep of path and waits (bounded) for its task to end. The answer of DLOpenWaveFile.
    bool Fep(const std::u16string& path) {
        // Blocks and messages of an earlier fep are dropped, so tests that call Fep in a loop can
        // check exact counts for each round.
        seen.clear();
        ClearShownMessages();
        // Reset here so that a finished mark left by an earlier fep cannot pass for this one's.
        AnalysisInputFinished.store(0);
        // The answer only tells whether the task was started. A failure inside the task, such as
        // no worker being able to start, still gives true.
        const bool started = DLOpenWaveFile(path.c_str(), false, 0.0f);
        // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in
        // a function that returns bool.
        EXPECT_TRUE(WaitUntil(20.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        // Work the task left on the main queue runs now, so its effects are there before the
        // caller checks anything.
        DrainMainQueue();
        return started;
    }

};

// Samples of a block buffer per analysed frame step.
uint32_t Hop() { return DLTracks[DLCurrentTrack].frameSize; }

}  // namespace

// Each width is fepped twice from the same source. The first round must read the copy numbered 0,
// and the second must leave that one in place and read number 1.
TEST_F(WaveFep, OtherWidthsAreFeppedFromNumberedSixteenBitCopies) {
    struct Row { const char* name; uint16_t tag; uint16_t bits; };
    const Row kRows[] = {{"wide24", 1, 24}, {"float32", 3, 32}, {"narrow8", 1, 8}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string title = row.name;
        // Copies left by an earlier run would push the numbering up, and the expected names below
        // would no longer fit.
        std::filesystem::remove(FepWavesFile(title + ".0.wav"));
        std::filesystem::remove(FepWavesFile(title + ".1.wav"));
        TestWaveFormat layout;
        layout.tag = row.tag;
        layout.channels = 2;
        layout.bits = row.bits;
        layout.frames = 3000;
        const std::u16string source = WriteTestWave(title + ".wav", layout, SampleRamp);
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(Fep(source)) << "an accepted file was not fepped";
            EXPECT_TRUE(ShownMessages().empty()) << "an accepted file showed a message";
            const std::string copy = FepWavesFile(title + "." + std::to_string(n) + ".wav");
            EXPECT_EQ(WideToUtf8(FeppingReadPath), copy) << "the fep did not read the next free 16-bit copy";
            EXPECT_TRUE(std::filesystem::exists(FepWavesFile(title + ".0.wav"))) << "the first copy was lost";
            EXPECT_EQ(DLSourceWave.format->bitsPerSample, 16) << "the fep did not read 16-bit samples";
            const std::vector<SeenBlock> blocks = SeenInOrder();
            ASSERT_EQ(blocks.size(), 1u) << "a short file is one block";
            ASSERT_EQ(blocks[0].groups, 3u) << "a stereo file is analysed as mix, left and right";
            // The buffer of block 0 begins DLRunOverlapFrames frame steps before the file, so
            // sample f of the file is found at lead + f.
            const uint32_t lead = DLRunOverlapFrames * Hop();
            // Covers the first and the last of the 3000 frames. Frame 77 should hold (539 % 200 -
            // 100) * 256 = 9984 on the left and (552 % 200 - 100) * 256 = 13312 on the right.
            for (uint32_t f : {0u, 1u, 77u, 2999u}) {
                EXPECT_EQ(blocks[0].channels[1][lead + f], SampleRamp(f, 0)) << "left sample " << f << " changed in the copy";
                EXPECT_EQ(blocks[0].channels[2][lead + f], SampleRamp(f, 1)) << "right sample " << f << " changed in the copy";
            }
        }
    }
}

TEST_F(WaveFep, RefusedFilesShowTheirKeyAndStartNothing) {
    TestWaveFormat seventeen;
    // One channel more than the 16 that ChannelsAndDownmixDecideTheAnalysedChannels expects to be
    // accepted.
    seventeen.channels = 17;
    seventeen.frames = 100;
    TestWaveFormat foreign;  // tag 2 with a 4-byte extension
    foreign.tag = 2;
    foreign.frames = 100;
    // The first two bytes are the extension's size, low byte first, and the four bytes it counts
    // follow.
    foreign.formatExtra = {4, 0, 1, 2, 3, 4};
    foreign.factChunk = true;
    TestWaveFormat noBits;
    noBits.bits = 0;
    noBits.frames = 100;
    struct Row { const char* name; std::u16string path; const char* key; };
    const Row kRows[] = {
        {"17 channels", WriteTestWave("seventeen.wav", seventeen, SampleRamp), "ER_DLchannelerror"},
        {"foreign tag", WriteTestWave("foreign.wav", foreign, SampleRamp), "ER_DLformaterror"},
        {"no bit depth", WriteTestWave("nobits.wav", noBits, SampleRamp), "ER_DLwaveunsupported"},
        {"missing file", u"/nonexistent/missing.wav", "ER_DLwaveunsupported"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(Fep(row.path)) << "a refused file was reported as started";
        EXPECT_TRUE(IsMessageOfKey(LastShownMessage(), row.key)) << "the file was refused with the wrong message";
        EXPECT_EQ(ShownMessageCount(), 1u) << "the refusal was not shown exactly once";
        EXPECT_EQ(FeppingActive.load(), 0) << "a refused file left the fep marked active";
        EXPECT_TRUE(SeenInOrder().empty()) << "a refused file was analysed";
    }

    // Every copy name from 0 to 255 is taken: the fep is refused and no copy is overwritten.
    for (int n = 0; n <= kMaxWaveCopyNumber; ++n) std::ofstream(FepWavesFile("crowded." + std::to_string(n) + ".wav")) << "taken";
    TestWaveFormat wide;
    // 24-bit samples are fepped from a 16-bit copy, so this file cannot be opened without a free
    // copy name.
    wide.bits = 24;
    wide.frames = 100;
    EXPECT_FALSE(Fep(WriteTestWave("crowded.wav", wide, SampleRamp))) << "a fep without a free copy name started";
    EXPECT_TRUE(IsMessageOfKey(LastShownMessage(), "ER_DLwaveunsupported")) << "a fep without a free copy name showed the wrong key";
    std::string text;
    std::ifstream(FepWavesFile("crowded.255.wav")) >> text;
    EXPECT_EQ(text, "taken") << "the copy at number 255 was overwritten";
}

// Checks the size of the format block kept in DLSourceWave, for refused files as well as for an
// accepted one.
TEST_F(WaveFep, FormatBlockCopyStaysInsideWhatWasRead) {
    struct Row { const char* name; uint16_t tag; std::vector<uint8_t> extra; uint32_t copied; bool fepped; };
    const std::vector<uint8_t> pcmGuid = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    std::vector<uint8_t> extensible = {22, 0, 16, 0, 3, 0, 0, 0};
    // The 8 bytes above and the 16 added here make 24: a two-byte size field holding 22, and the
    // 22 bytes it counts.
    extensible.insert(extensible.end(), pcmGuid.begin(), pcmGuid.end());
    const Row kRows[] = {
        // 18 bytes of format and 4 extension bytes: the whole 22-byte block.
        {"foreign tag, 4 extension bytes", 2, {4, 0, 1, 2, 3, 4}, 22, false},
        // The extension claims 100 bytes but the chunk holds 4: only what was read is copied.
        {"foreign tag claiming more than it holds", 2, {100, 0, 1, 2, 3, 4}, 22, false},
        {"extensible", 0xFFFE, extensible, 20, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        TestWaveFormat layout;
        layout.tag = row.tag;
        layout.channels = 2;
        layout.frames = 500;
        layout.formatExtra = row.extra;
        layout.factChunk = row.tag != 0xFFFE;
        EXPECT_EQ(Fep(WriteTestWave("format.wav", layout, SampleRamp)), row.fepped) << "the file was judged wrongly";
        // This is also checked after a refusal, so the format block must already have been copied
        // when the file is turned down.
        EXPECT_EQ(DLSourceWave.formatSize, row.copied) << "the copied format block has the wrong size";
    }
}

TEST_F(WaveFep, ChannelsAndDownmixDecideTheAnalysedChannels) {
    struct Row { const char* name; uint16_t channels; bool downmix; uint32_t groups; };
    const Row kRows[] = {{"mono", 1, false, 1}, {"stereo", 2, false, 3}, {"stereo downmixed", 2, true, 1},
                         {"16 channels", 16, false, 3}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Set in each row, since the setting is global and the downmixed row would otherwise
        // affect the 16-channel row after it.
        DLSettings.downmixToMono = row.downmix;
        TestWaveFormat layout;
        layout.channels = row.channels;
        layout.frames = 1000;
        ASSERT_TRUE(Fep(WriteTestWave("channels.wav", layout, SampleRamp))) << "the file was not fepped";
        EXPECT_TRUE(ShownMessages().empty()) << "an accepted file showed a message";
        EXPECT_EQ(AnalysisChannelSlots, row.groups) << "wrong analysed channel count";
        const std::vector<SeenBlock> blocks = SeenInOrder();
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_EQ(blocks[0].groups, row.groups) << "the worker saw the wrong number of channels";
        const uint32_t lead = DLRunOverlapFrames * Hop();
        for (uint32_t f : {3u, 500u, 999u}) {
            int32_t sum = 0;
            for (uint32_t c = 0; c < row.channels; ++c) sum += SampleRamp(f, c);
            // Two channels are halved with rounding away from zero: one is added in the direction
            // of the sign and the division cuts the rest off. Ramp samples are multiples of 256,
            // so the sum is even and the result exact: frame 3 has -20224 and -16896, the sum
            // -37120 becomes -37121, and half of that is cut to -18560.
            if (row.channels == 2) sum += sum > 0 ? 1 : (sum < 0 ? -1 : 0);
            EXPECT_EQ(blocks[0].channels[0][lead + f], sum / static_cast<int32_t>(row.channels))
                << "the mix of frame " << f << " is wrong";
            // With one group there is only the mix, and the other two vectors are empty, so
            // indexing them would read out of bounds.
            if (row.groups < 3) continue;
            // For 16 channels these two groups still hold just the file's first two channels,
            // while the mix above averages all 16.
            EXPECT_EQ(blocks[0].channels[1][lead + f], SampleRamp(f, 0)) << "channel 1 is not the first channel";
            EXPECT_EQ(blocks[0].channels[2][lead + f], SampleRamp(f, 1)) << "channel 2 is not the second channel";
        }
    }
}

TEST_F(WaveFep, BlocksReadSilenceBeforeAndAfterTheFile) {
    // The fep sets the target frame time when nothing has yet; do the same so the sizes below match it
    // whatever ran before.
    if (DLTargetFrameTime == 0.0f) DLSetTargetFrameTime(0, &DLTargetFrameTime);
    const uint32_t hop = DLFrameSizeForRate(44100);
    // This counts frame steps, not samples; a block covers blockFrames * hop samples of the file.
    const uint32_t blockFrames = DLBlockFramesForSpan(44100, hop, nullptr, kAnalysisModeDefault);
    const uint32_t frames = blockFrames * hop * 3 / 2;  // one and a half blocks
    TestWaveFormat layout;
    layout.frames = frames;
    // Values run from 1000 to 1099 and are never 0, so silence in place of sound, or sound in
    // place of silence, counts as a wrong sample.
    const auto level = [](uint32_t f, uint32_t) { return static_cast<int32_t>(1000 + f % 100); };
    ASSERT_TRUE(Fep(WriteTestWave("edges.wav", layout, level)));
    EXPECT_EQ(DLSectionCount, 1u) << "two blocks with two workers make one section";
    const std::vector<SeenBlock> blocks = SeenInOrder();
    ASSERT_EQ(blocks.size(), 2u) << "one and a half blocks are read as two blocks";
    EXPECT_EQ(blocks[0].last, 0) << "the first block was marked last";
    EXPECT_EQ(blocks[1].last, 1) << "the run's last block was not marked last";
    const int64_t lead = static_cast<int64_t>(DLRunOverlapFrames) * hop;
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        // Block b starts reading lead samples ahead of its own part of the file. For block 0 this
        // is -lead, so its first lead samples lie before the file and must be silent.
        const int64_t readStart = static_cast<int64_t>(b) * blockFrames * hop - lead;
        const std::vector<float>& samples = blocks[b].channels[0];
        ASSERT_EQ(samples.size(), static_cast<size_t>(DLBlockBufferSamples));
        // Mismatches are counted and reported once, since a shifted read would otherwise print a
        // failure for thousands of samples.
        size_t wrong = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const int64_t frame = readStart + static_cast<int64_t>(i);
            const float expected = frame < 0 || frame >= frames ? 0.0f : static_cast<float>(level(static_cast<uint32_t>(frame), 0));
            if (samples[i] != expected) ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << "samples before the file, after it or inside it were read wrongly";
    }
}

TEST_F(WaveFep, StereoBlocksReachTheSegmentationAsThreeModes) {
    // Noise bursts in the left channel only: the segmentation's left column must hold them and the
    // right column must stay far quieter.
    TestWaveFormat layout;
    layout.channels = 2;
    layout.frames = 20000;
    const auto leftNoise = [](uint32_t f, uint32_t c) {
        // Bursts and pauses last 4000 frames each. In 20000 frames the left channel sounds from
        // 4000 to 7999 and from 12000 to 15999.
        if (c != 0 || (f / 4000) % 2 == 0) return 0;
        // The product wraps at 32 bits and its upper 16 bits are reduced to 0..16000, which gives
        // scattered values from -8000 to 8000 that are the same in each run.
        return static_cast<int32_t>((f * 2654435761u >> 16) % 16001) - 8000;
    };
    FepAnalysisMode = 0;
    // Makes RecordBlock segment the block itself and add up the levels of both columns; without it
    // both levels stay 0.
    segmentBlocks.store(true);
    ASSERT_TRUE(Fep(WriteTestWave("left_only.wav", layout, leftNoise)));
    EXPECT_EQ(AnalysisChannelSlots, 3u) << "a stereo fep did not analyse three channel modes";
    const std::vector<SeenBlock> blocks = SeenInOrder();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].groups, 3u) << "the segmentation did not get mix, left and right";
    EXPECT_GT(blocks[0].leftBandLevel, 0.0) << "the left channel's noise did not reach the segmentation";
    // A tenth of the left level is allowed, so the check does not demand exact silence in the
    // right column.
    EXPECT_LT(blocks[0].rightBandLevel, blocks[0].leftBandLevel * 0.1) << "the silent right channel carries the left's level";
}

TEST_F(WaveFep, StopInTheMiddleEndsTheFepWithoutAHang) {
    const uint32_t hop = DLFrameSizeForRate(44100);
    const uint32_t blockFrames = DLBlockFramesForSpan(44100, hop, nullptr, kAnalysisModeDefault);
    TestWaveFormat layout;
    // Long enough for many blocks to remain when block 2 asks for the stop.
    layout.frames = blockFrames * hop * 8;
    fepStopAtBlock.store(2);
    // Slows each block down, so that the workers cannot race through the file before the stop
    // request takes effect.
    blockDelayMs.store(40);
    ASSERT_TRUE(Fep(WriteTestWave("long.wav", layout, SampleRamp)));
    EXPECT_EQ(FeppingActive.load(), 0) << "a stopped fep stayed active";
    EXPECT_EQ(DLWorkerCount, 0u) << "a stopped fep left its workers";
    EXPECT_LT(SeenInOrder().size(), 9u) << "a stopped fep analysed every block";
}

TEST_F(WaveFep, NoWorkerAbleToStartFailsWithTheMemoryMessage) {
    DLBlockWork.prepare = RefuseSetUp;
    TestWaveFormat layout;
    layout.frames = 1000;
    // The workers are set up inside the task, so the open still succeeds and the failure is only
    // seen in the message and the state afterwards.
    ASSERT_TRUE(Fep(WriteTestWave("no_workers.wav", layout, SampleRamp))) << "the task was not started";
    EXPECT_TRUE(IsMessageOfKey(LastShownMessage(), "MGS_DLcoreramreq")) << "a fep without workers did not tell the user";
    EXPECT_EQ(FeppingActive.load(), 0) << "a failed fep stayed active";
    EXPECT_EQ(FeppingProgress.load(), kFeppingIdle) << "a failed fep did not go back to idle";
    EXPECT_EQ(AnalysisInputFinished.load(), 0) << "a failed input stage was taken as finished";
}

TEST_F(WaveFep, RecognitionOffClearsLayersButALayerFepKeepsThem) {
    struct Row { const char* name; uint8_t recognise; int16_t targetLayer; bool cleared; };
    // Recognition with an empty timbre store matches nothing: every pitched note ends on layer 0 too.
    const Row kRows[] = {{"recognition off", 0, -1, true}, {"layer fep", 0, 5, false}, {"recognition on", 1, -1, true}};
    TestWaveFormat layout;
    layout.frames = 1000;
    const std::u16string path = WriteTestWave("layers.wav", layout, SampleRamp);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The table is built anew for each row because a fep that clears layers changes the notes
        // the next row would start from.
        ResetTable();
        FixtureTrack table;
        // The notes start on layers 7 and 9, different from each other and from 0, so a cleared
        // layer and a mixed-up one both show.
        table.notes = {{0.0f, 0.1f, true, 7, 10}, {0.2f, 0.3f, true, 9, 10}};
        track = AddTrack(table);
        FepRecogniseInstruments = row.recognise;
        // A value of -1 means an ordinary fep; another value makes it a fep into that layer.
        FepTargetLayer = row.targetLayer;
        // Without this reset the mark set by the layer fep row would still be there in the row
        // after it.
        LayerFepFinished.store(0);
        ASSERT_TRUE(Fep(path));
        // RecordBlock finds no notes, so the two fixture notes must be all there is. The ASSERT
        // also protects the NoteAt calls below from a shorter list.
        ASSERT_EQ(DLTracks[track].noteLists[0].count, 2u);
        EXPECT_EQ(NoteAt(track, 0).part.body->layerBlock[0].layerId, row.cleared ? 0 : 7) << "wrong layer afterwards";
        EXPECT_EQ(NoteAt(track, 1).part.body->layerBlock[0].layerId, row.cleared ? 0 : 9) << "wrong layer afterwards";
        const bool layerFep = row.targetLayer != -1;
        EXPECT_EQ(LayerFepFinished.load(), layerFep ? 1 : 0) << "the end of a layer fep was not marked";
        if (layerFep) {
            EXPECT_EQ(FepFirstNewNote, -1) << "a layer fep left its first new note set";
        }
        EXPECT_EQ(FeppingProgress.load(), kFeppingNotesFinalised) << "the new notes were not finalised";
    }
}
