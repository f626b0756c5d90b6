// The fepping road's tables: sections planned from a block count, a worker budget and the Command key,
// and their progress; the analysis mode table, the bin count for a rate, the device format codes and
// the memory check that limits the workers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <thread>
#include <vector>

#include "support/shown_messages.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/run_settings.h"
#include "engine/fepping/section_plan.h"
#include "engine/fepping/wave_checks.h"
#include "platform/fixture_key_state.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"

namespace {

constexpr int32_t kCommandKey = 55;

// Fixes the worker budget through the processor counts and the block length, and puts both back.
class FixedBudget : public ::testing::Test {
protected:
    void SetUp() override {
        savedPhysical = PhysicalCPUCount;
        savedLogical = LogicalCPUCount;
        savedBlockFrames = DLBlockFrames;
        savedLimit = DLMemoryWorkerLimit;
        DLBlockFrames = 32;
        DLMemoryWorkerLimit = kMaxWorkers;
    }
    void TearDown() override {
        PhysicalCPUCount = savedPhysical;
        LogicalCPUCount = savedLogical;
        DLBlockFrames = savedBlockFrames;
        DLMemoryWorkerLimit = savedLimit;
        DLSectionCount = 0;
    }
    static void SetBudget(int32_t workers) {
        PhysicalCPUCount = workers;
        LogicalCPUCount = workers;
    }
    int32_t savedPhysical = 1;
    int32_t savedLogical = 1;
    uint32_t savedBlockFrames = 32;
    uint32_t savedLimit = kMaxWorkers;
};

struct Span {
    int32_t first;
    int32_t end;
};

// Sets the section table by hand: the hand-out tests need plans of any shape.
void SetPlan(std::initializer_list<Span> spans, uint32_t perSection) {
    uint32_t i = 0;
    for (const Span& span : spans) {
        DLSections[i] = {};
        DLSections[i].firstBlock = span.first;
        DLSections[i].endBlock = span.end;
        DLSections[i].nextRead = span.first;
        DLSections[i].nextStore = span.first;
        ++i;
    }
    DLSectionCount = i;
    DLPerSectionLimit = perSection;
}

}  // namespace

TEST_F(FixedBudget, TheCutFollowsTheLengthAndTheBudgetOnlyTheWorkersASection) {
    // At 44100 Hz the hop is 512, so a block of 32 frames is 16384 samples.
    constexpr uint32_t kBlockSamples = 32 * 512;
    constexpr int32_t kBudgets[] = {1, 2, 3, 4, 8};
    struct Row {
        const char* name;
        uint32_t blocks;
        std::vector<Span> sections;
        std::vector<uint32_t> perSection;  // blocks a section may have at once, for each of kBudgets
        bool commandHeld = false;
    };
    // The plan decides where the seams fall, so it must not depend on the worker budget: every budget
    // gets the same cut, one section for every 16 blocks begun, at most four, each after the first
    // starting on its predecessor's last block.
    const Row kRows[] = {
        {"part of a block", 0, {{0, 1}}, {1, 2, 3, 3, 3}},
        {"one block", 1, {{0, 1}}, {1, 2, 3, 3, 3}},
        {"16 blocks: one section", 16, {{0, 16}}, {1, 2, 3, 3, 3}},
        {"17 blocks: two", 17, {{0, 9}, {8, 17}}, {1, 1, 2, 2, 3}},
        {"44 blocks: three", 44, {{0, 15}, {14, 30}, {29, 44}}, {1, 1, 1, 2, 3}},
        {"56 blocks: four", 56, {{0, 14}, {13, 28}, {27, 42}, {41, 56}}, {1, 1, 1, 1, 2}},
        {"1000 blocks: still four", 1000, {{0, 250}, {249, 500}, {499, 750}, {749, 1000}}, {1, 1, 1, 1, 2}},
        {"Command held: one section", 44, {{0, 44}}, {1, 2, 3, 3, 3}, true},
    };
    for (const Row& row : kRows) {
        for (size_t b = 0; b < std::size(kBudgets); ++b) {
            SCOPED_TRACE(testing::Message() << row.name << ", budget " << kBudgets[b]);
            SetBudget(kBudgets[b]);
            FixtureKeyState keys;
            if (row.commandHeld) keys.Hold({kCommandKey});
            const uint32_t samples = row.blocks > 0 ? row.blocks * kBlockSamples : kBlockSamples / 3;
            DLPerSectionLimit = 0;
            DLPlanSections(samples, 44100);
            ASSERT_EQ(DLSectionCount, row.sections.size()) << "the file was cut into the wrong number of sections";
            EXPECT_EQ(DLPerSectionLimit, row.perSection[b]) << "wrong number of blocks a section";
            for (uint32_t i = 0; i < DLSectionCount; ++i) {
                EXPECT_EQ(DLSections[i].firstBlock, row.sections[i].first) << "section " << i << " starts wrong";
                EXPECT_EQ(DLSections[i].endBlock, row.sections[i].end) << "section " << i << " ends wrong";
                EXPECT_EQ(DLSections[i].nextRead, DLSections[i].firstBlock) << "a section starts part read";
                EXPECT_EQ(DLSections[i].nextStore, DLSections[i].firstBlock) << "a section starts part stored";
            }
        }
    }
    // A budget the memory limits plans the same cut.
    SetBudget(8);
    DLMemoryWorkerLimit = 2;
    DLPlanSections(44 * kBlockSamples, 44100);
    EXPECT_EQ(DLSectionCount, 3u) << "the memory limit changed the cut";
    EXPECT_EQ(DLPerSectionLimit, 1u) << "the memory limit did not bound the workers a section";
}

TEST_F(FixedBudget, HandsOutTheSectionWithMostBlocksLeftFirstAndStopsWhenExhausted) {
    SetPlan({{0, 5}, {4, 10}, {9, 14}, {13, 18}}, 1);
    std::vector<int32_t> sections;
    int32_t block = -1;
    for (int i = 0; i < 4; ++i) {
        sections.push_back(DLNextSectionBlock(&block));
        EXPECT_EQ(block, DLSections[sections.back()].firstBlock) << "a section's first block was not handed first";
    }
    EXPECT_EQ(sections, (std::vector<int32_t>{1, 0, 2, 3})) << "sections were not taken most blocks left first";
    // Every section now has its one worker: nothing is eligible, so the feed would wait; free them.
    // Blocks left 4, 5, 4, 4: section 1 first, then with 4 left everywhere the earliest, not the widest.
    auto freeAll = [] {
        for (uint32_t i = 0; i < DLSectionCount; ++i) DLSections[i].activeWorkers = 0;
    };
    freeAll();
    EXPECT_EQ(DLNextSectionBlock(&block), 1) << "the section with the most blocks left was not served";
    freeAll();
    EXPECT_EQ(DLNextSectionBlock(&block), 0) << "a tie of blocks left did not go to the earliest section";
    EXPECT_EQ(block, 1);
    freeAll();
    for (uint32_t i = 0; i < DLSectionCount; ++i) DLSections[i].nextRead = DLSections[i].endBlock;
    EXPECT_EQ(DLNextSectionBlock(&block), -1) << "an exhausted plan still handed out a block";
}

TEST_F(FixedBudget, AWorkerWhoseSectionIsDoneHelpsTheSectionWithMostBlocksLeft) {
    SetPlan({{0, 5}, {4, 10}, {9, 14}, {13, 18}}, 1);
    const uint32_t savedWorkers = DLWorkerCount;
    DLWorkerCount = 4;
    int32_t block = -1;
    for (int i = 0; i < 4; ++i) DLNextSectionBlock(&block);
    // Blocks left 4, 5, 4, 4; each section has its one worker.
    auto nextOrWait = [&block]() {
        // A stop ends what would be a wait: -1 then means the feed would have waited.
        FeppingStopRequested.store(1);
        const int32_t section = DLNextSectionBlock(&block);
        FeppingStopRequested.store(0);
        return section;
    };
    EXPECT_EQ(nextOrWait(), -1) << "a block was handed out while every worker holds one";

    // Section 2 is done and its worker idle: it takes section 1's next block (the most left).
    DLSections[2].nextRead = DLSections[2].endBlock;
    DLSections[2].activeWorkers = 0;
    EXPECT_EQ(nextOrWait(), 1) << "the idle worker did not help the section with the most blocks left";
    EXPECT_EQ(block, 5) << "the helper did not get the section's next block";
    EXPECT_EQ(DLSections[1].activeWorkers, 2);
    EXPECT_EQ(nextOrWait(), -1) << "a block was handed out with no worker free";

    // Section 3 is done too: a third worker never joins section 1, so section 0 is helped.
    DLSections[3].nextRead = DLSections[3].endBlock;
    DLSections[3].activeWorkers = 0;
    EXPECT_EQ(nextOrWait(), 0) << "a section got a third worker, or a free worker was left idle";
    EXPECT_EQ(block, 1);

    // A section with no block being analysed comes first: section 0's blocks are stored, so its next
    // goes to it although section 1 (one block being analysed) has more left.
    DLSections[0].activeWorkers = 0;
    DLSections[1].activeWorkers = 1;
    EXPECT_EQ(nextOrWait(), 0) << "a helper was served before a section's own next block";
    EXPECT_EQ(block, 2);
    DLWorkerCount = savedWorkers;
}

TEST_F(FixedBudget, APairedChainTakesOneHelperMore) {
    SetPlan({{0, 5}, {4, 10}, {9, 14}, {13, 18}}, 2);
    const uint32_t savedWorkers = DLWorkerCount;
    DLWorkerCount = 8;
    int32_t block = -1;
    for (int i = 0; i < 8; ++i) DLNextSectionBlock(&block);
    for (uint32_t i = 0; i < DLSectionCount; ++i) EXPECT_EQ(DLSections[i].activeWorkers, 2) << "section " << i;
    auto nextOrWait = [&block]() {
        FeppingStopRequested.store(1);
        const int32_t section = DLNextSectionBlock(&block);
        FeppingStopRequested.store(0);
        return section;
    };
    // Section 2's pair is done: one of its workers helps section 1 (most blocks left) as a third block,
    // the other finds no chain with fewer than three and waits.
    DLSections[2].nextRead = DLSections[2].endBlock;
    DLSections[2].activeWorkers = 0;
    EXPECT_EQ(nextOrWait(), 1) << "the paired chain with the most blocks left got no third block";
    EXPECT_EQ(block, 6);
    EXPECT_EQ(nextOrWait(), 0) << "the second free worker did not help the next chain";
    EXPECT_EQ(nextOrWait(), -1) << "a block was handed out with no worker free";
    DLSections[3].nextRead = DLSections[3].endBlock;
    DLSections[3].activeWorkers = 0;
    EXPECT_EQ(nextOrWait(), -1) << "a chain got a fourth block";
    DLWorkerCount = savedWorkers;
}

TEST_F(FixedBudget, AChainOfThreeOwnBlocksGetsNoHelper) {
    SetPlan({{0, 10}, {9, 20}}, 3);
    const uint32_t savedWorkers = DLWorkerCount;
    DLWorkerCount = 8;
    int32_t block = -1;
    for (int i = 0; i < 6; ++i) DLNextSectionBlock(&block);
    EXPECT_EQ(DLSections[0].activeWorkers, 3);
    EXPECT_EQ(DLSections[1].activeWorkers, 3);
    // Section 1 is done: its workers are free, but section 0 already has three blocks in flight.
    DLSections[1].nextRead = DLSections[1].endBlock;
    DLSections[1].activeWorkers = 0;
    FeppingStopRequested.store(1);
    EXPECT_EQ(DLNextSectionBlock(&block), -1) << "a chain of three got a fourth block";
    FeppingStopRequested.store(0);
    DLWorkerCount = savedWorkers;
}

TEST(AnalysisModeTable, EachCodeSetsItsRow) {
    struct Row {
        uint16_t code;
        uint16_t voices;
        int32_t passes;
        float fmin;
        float fmax;
        float fsel;
        uint8_t* flag;
    };
    DLResetRunSettings();  // a record with the usual 21 Hz lowest analysed frequency
    const Row kRows[] = {
        {65280, 8, 16, 80.0f, 1100.0f, 1100.0f, &modeVoice},
        {65281, 8, 16, 40.0f, 4300.0f, 1800.0f, &mode65281},
        {65282, 2, 4, 31.0f, 550.0f, 550.0f, &modeLow},
        {65284, 2, 6, 80.0f, 1100.0f, 1100.0f, &modeVoice},
        {65285, 12, 64, 31.0f, 4300.0f, 4300.0f, &modeDense},
        {5, 5, 24, 31.0f, 4300.0f, 4300.0f, &modeGeneral},
        {65024, 12, 24, 31.0f, 4300.0f, 4300.0f, &mode65024},
    };
    polyphonyCap = 12;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        DLSetAnalysisMode(row.code, false);
        EXPECT_EQ(polyphony, row.voices) << "wrong number of voices";
        EXPECT_EQ(passBudget, row.passes) << "wrong selection pass budget";
        EXPECT_FLOAT_EQ(DLFundamentalMin, row.fmin) << "wrong lowest fundamental";
        EXPECT_FLOAT_EQ(DLFundamentalMax, row.fmax) << "wrong highest fundamental";
        EXPECT_FLOAT_EQ(DLChoiceFrequencyMax, row.fsel) << "wrong choice limit";
        EXPECT_EQ(*row.flag, 1) << "the mode's flag is not set";
        EXPECT_EQ(DLCurrentRun.modeCode, row.code) << "the run does not keep the mode it was asked for";
        EXPECT_EQ(DLCurrentRun.voices, polyphony) << "the voices view differs from the run";
        EXPECT_EQ(DLCurrentRun.passBudget, passBudget) << "the pass budget view differs from the run";
        EXPECT_FLOAT_EQ(DLCurrentRun.fundamentalMin, DLFundamentalMin) << "the range view differs from the run";
        EXPECT_FLOAT_EQ(DLCurrentRun.choiceFrequencyMax, DLChoiceFrequencyMax) << "the choice view differs";
    }
    DLSetAnalysisMode(12, false);
    EXPECT_EQ(modeGeneral, 0) << "twelve voices must not count as the general mode";
    EXPECT_EQ(modeVoice + modeLow + modeDense + mode65024, 0) << "a later mode kept an earlier mode's flags";

    DLSetAnalysisMode(65280, false);
    DLSetAnalysisMode(65286, false);
    EXPECT_FLOAT_EQ(DLFundamentalMin, 80.0f) << "65286 must keep the lowest fundamental the previous mode set";
    EXPECT_EQ(modeWide, 1);

    polyphonyCap = 1;
    for (uint16_t code : {uint16_t{65285}, uint16_t{65280}, uint16_t{7}}) {
        DLSetAnalysisMode(code, false);
        EXPECT_EQ(polyphony, 1) << "the cap of one voice was not applied to " << code;
    }
    polyphonyCap = 12;

    DLSetAnalysisMode(65282, true);
    EXPECT_EQ(pendingMode.load(), 65282) << "a pending mode was not kept for the next block";
    EXPECT_EQ(modeLow, 0) << "a pending mode was applied at once";
    DLSetAnalysisMode(0, false);
    EXPECT_EQ(pendingMode.load(), kNoPendingMode) << "applying a mode left a pending one";
}

// The general low end is half the lowest analysed frequency of the record the mode is applied to (at
// least 31 Hz), whatever the process-wide view of the range holds.
TEST(AnalysisModeTable, TheGeneralLowEndFollowsTheRecordsRange) {
    struct Row {
        const char* name;
        float recordLowest;
        float viewLowest;
        float fmin;
    };
    const Row kRows[] = {{"usual range", 21.0f, 21.0f, 31.0f},
                         {"a raised record", 100.0f, 21.0f, 50.0f},
                         {"a raised view only", 21.0f, 100.0f, 31.0f}};
    const float savedLowest = DLLowestFrequency;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLLowestFrequency = row.viewLowest;
        for (uint16_t code : {uint16_t{5}, uint16_t{65282}, uint16_t{65285}}) {
            DLRunSettings run;
            run.lowestFrequency = row.recordLowest;
            DLApplyAnalysisMode(&run, code);
            EXPECT_FLOAT_EQ(run.fundamentalMin, row.fmin) << "wrong lowest fundamental for " << code;
        }
    }
    DLLowestFrequency = savedLowest;
}

TEST(AnalysisModeTable, ResetPutsTheRunAndItsViewsBackToDefaults) {
    DLSetAnalysisMode(65280, false);
    DLSetAnalysisMode(65283, true);
    DLCurrentRun.sampleRate = 44100;
    DLResetRunSettings();
    EXPECT_EQ(pendingMode.load(), kNoPendingMode) << "a pending mode survived the reset";
    EXPECT_EQ(DLCurrentRun.modeCode, 0);
    EXPECT_EQ(DLCurrentRun.sampleRate, 0u) << "the run kept the last run's rate";
    EXPECT_EQ(polyphony, 0) << "the voices view kept the last run's voices";
    EXPECT_EQ(passBudget, 24);
    EXPECT_EQ(modeFewPeaks + modeVoice + modeWide + modeLow + modeDense + modeGeneral + mode65281 + mode65283 +
                  mode65024,
              0)
        << "a mode flag view survived the reset";
    EXPECT_FLOAT_EQ(DLFundamentalMin, 31.0f) << "the lowest fundamental was not put back";
    // 65286 keeps the low end: after a reset that is the default, not the voice mode's 80 Hz.
    DLSetAnalysisMode(65286, false);
    EXPECT_FLOAT_EQ(DLCurrentRun.fundamentalMin, 31.0f) << "a reset run still kept an earlier mode's low end";
    DLResetRunSettings();
}

TEST(AnalysisModeTable, BinCountFollowsTheRate) {
    struct Row { uint32_t rate; uint32_t bins; };
    const Row kRows[] = {{44100, 2048}, {48000, 2048}, {96000, 4096}, {8000, 512}, {0, 2}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.rate);
        EXPECT_EQ(DLBinCountFor(row.rate), row.bins) << "wrong number of analysis bins";
    }
    EXPECT_NEAR(44100.0 * 0.5 / DLBinCountFor(44100), 10.77, 0.01) << "the bin width at 44100 Hz is wrong";
}

TEST(DeviceFormatCodes, CodeGivesRateWidthAndChannels) {
    struct Row { int32_t code; uint32_t rate; uint16_t channels; uint16_t bits; };
    const Row kRows[] = {{7, 44100, 2, 16}, {0, 48000, 1, 8}, {17, 8000, 1, 16}, {10, 22050, 2, 8}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        WaveFormat format = {};
        DLWaveFormatFromCode(row.code, &format);
        EXPECT_EQ(format.formatTag, kWaveFormatPcm);
        EXPECT_EQ(format.sampleRate, row.rate) << "wrong rate";
        EXPECT_EQ(format.channels, row.channels) << "wrong channel count";
        EXPECT_EQ(format.bitsPerSample, row.bits) << "wrong width";
        EXPECT_EQ(format.blockAlign, row.channels * row.bits / 8) << "wrong block align";
        EXPECT_EQ(format.avgBytesPerSecond, row.rate * format.blockAlign) << "wrong byte rate";
    }
    WaveFormat kept = {};
    kept.sampleRate = 12345;
    DLWaveFormatFromCode(21, &kept);
    EXPECT_EQ(kept.sampleRate, 12345u) << "a code past the rate table must keep the rate";
}

TEST(AnalysedChannels, MixAndTwoChannelsOrOne) {
    struct Row { uint16_t channels; bool downmix; uint32_t analysed; };
    const Row kRows[] = {{1, false, 1}, {2, false, 3}, {16, false, 3}, {2, true, 1}, {6, true, 1}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.channels);
        EXPECT_EQ(DLAnalysedChannelsFor(row.channels, row.downmix), row.analysed) << "wrong analysed channel count";
    }
}

TEST_F(FixedBudget, ProgressCountsHandedBlocksAndNeverFallsBelowZero) {
    SetPlan({{0, 5}, {4, 10}, {9, 14}, {13, 18}}, 1);  // 21 planned blocks
    EXPECT_FLOAT_EQ(DLSectionProgress(), 0.0f) << "a plan with nothing handed out shows progress";
    int32_t block = -1;
    for (int i = 0; i < 4; ++i) DLNextSectionBlock(&block);
    EXPECT_GE(DLSectionProgress(), 0.0f) << "handing out each section's first block made the progress negative";
    for (uint32_t i = 0; i < DLSectionCount; ++i) DLSections[i].nextRead = DLSections[i].endBlock;
    EXPECT_FLOAT_EQ(DLSectionProgress(), 17.0f / 21.0f) << "the share of handed-out blocks is wrong";
}

TEST(MemoryCheck, ShortMemoryLimitsTheWorkersAndTellsTheUser) {
    const int32_t savedInstalled = InstalledMemoryMB;
    const int32_t savedPhysical = PhysicalCPUCount;
    const int32_t savedLogical = LogicalCPUCount;
    PhysicalCPUCount = 4;  // a budget of four workers: 2048 + 4 x 460 = 3888 MB
    LogicalCPUCount = 4;
    struct Row { const char* name; int32_t installedMB; bool lowFootprint; bool show; uint32_t limit; bool message; };
    const Row kRows[] = {
        {"plenty of memory", 16384, false, true, kMaxWorkers, false},
        {"short: two workers fit", 3000, false, true, 2, true},
        {"short, not told", 3000, false, false, 2, false},
        {"low footprint fits", 3100, true, true, kMaxWorkers, false},
        {"less than the base", 2000, false, true, 1, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        InstalledMemoryMB = row.installedMB;
        ClearShownMessages();
        DLAnalysisCheckMemory(row.show, row.lowFootprint);
        EXPECT_EQ(DLMemoryWorkerLimit, row.limit) << "the memory limit of workers is wrong";
        EXPECT_EQ(ShownMessageCount(), row.message ? 1u : 0u) << "the memory message was shown wrongly";
        if (row.message) {
            EXPECT_TRUE(IsMessageOfKey(LastShownMessage(), "MGS_DLcoreramreq")) << "the wrong message was shown";
        }
    }

    struct FigureRow { uint32_t workers; uint32_t limit; int32_t need; int32_t share; };
    InstalledMemoryMB = 3000;
    const FigureRow kFigures[] = {{4, 2, 4, 50}, {8, 3, 8, 38}, {3, 1, 4, 33}, {1, 5, 4, 100}};
    for (const FigureRow& row : kFigures) {
        SCOPED_TRACE(row.workers);
        const DLCoreRamFigures figures = DLCoreRamMessageFigures(row.workers, row.limit, 460);
        EXPECT_EQ(figures.needGb, row.need) << "the memory needed is not rounded to 4 GB steps";
        EXPECT_EQ(figures.installedGb, 3) << "the installed memory is not rounded up to whole GB";
        EXPECT_EQ(figures.sharePercent, row.share) << "the affordable share is wrong";
        EXPECT_EQ(figures.processors, 4) << "the processor count is wrong";
    }

    // From a worker thread the message waits in the main-thread queue instead of being lost.
    ClearShownMessages();
    DrainMainQueue();
    std::thread([] { DLShowCoreRamMessage(4, 2); }).join();
    EXPECT_EQ(ShownMessageCount(), 0u) << "a message was shown off the main thread";
    EXPECT_EQ(DrainMainQueue(), 1u) << "the message was not handed to the main thread";
    EXPECT_TRUE(IsMessageOfKey(LastShownMessage(), "MGS_DLcoreramreq")) << "the handed-over message was not shown";
    ClearShownMessages();
    InstalledMemoryMB = savedInstalled;
    PhysicalCPUCount = savedPhysical;
    LogicalCPUCount = savedLogical;
    DLMemoryWorkerLimit = kMaxWorkers;
}
