// The Fep options and the time estimate: worker counts by processor counts, section counts by length,
// memory and GPU, the separation option word for each choice, the Traktor word, the estimate's parts
// worked out by hand for a fixed machine, the speed/quality names, the presets and the disk-space
// warning that comes at most once, the time left of a queued Fep and the minutes of audio waiting.
#include <cmath>

#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_estimate.h"
#include "app/fepper/fepper_presets.h"
#include "engine/fepper/fepper_worker_count.h"
#include "engine/fepper_fixture.h"
#include "storage/open_file_queue.h"

// Checks the numbers and bit words that steer a Fepper run against values worked out by hand. The
// tests set a made-up machine, the settings in DLSettings and globals such as FepperGpuMemoryMB,
// then compare what the called function returns. The option word ties them together:
// FepperOptionWord packs the settings into it, and FepperEstimateTime reads its bits to decide
// which parts cost time. All this state is global, so a table loop has to set what its rows depend
// on before the call, and some steps rely on what the step before left behind.
class FepperWorkers : public FepperFixture {};

TEST_F(FepperWorkers, CountFollowsProcessorsAndOptions) {
    struct Row {
        const char* name;
        int32_t physical;
        int32_t logical;
        bool several;
        bool reduce;
        int32_t workers;
    };
    // Reducing takes two workers off, 8 to 6 and 5 to 3, but the small machines stop at 2, even
    // the one with a single core. Several processes give 2 with or without reducing. No reported
    // processors must still give 1, because the estimate divides by the worker count.
    const Row rows[] = {
        {"8 cores", 8, 8, false, false, 8},
        {"8 cores, reduce", 8, 8, false, true, 6},
        {"8 cores, several processes", 8, 8, true, false, 2},
        {"8 cores, several processes and reduce", 8, 8, true, true, 2},
        {"4 cores with 8 threads", 4, 8, false, false, 5},
        {"4 cores with 8 threads, reduce", 4, 8, false, true, 3},
        {"6 cores with 12 threads, reduce", 6, 12, false, true, 4},
        {"1 core, reduce", 1, 1, false, true, 2},
        {"2 cores with 4 threads, reduce", 2, 4, false, true, 2},
        {"nothing reported", 0, 0, false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetMachine(row.physical, row.logical, 3000, 16384);
        EXPECT_EQ(FepperWorkerCount(row.several, row.reduce), row.workers) << "wrong number of fepping workers";
    }
}

class FepperSections : public FepperFixture {};

TEST_F(FepperSections, CountFollowsLengthMemoryAndGpu) {
    struct Row {
        const char* name;
        float minutes;
        int32_t memoryMB;
        int32_t gpuMB;
        bool gpuBit;
        int32_t sections;
    };
    // On the CPU a section covers 15 minutes at 16 GB and scales with memory: 60 / 15 = 4
    // sections, at 8 GB 60 / 7.5 = 8, at 32 GB 60 / 30 = 2. The 600-minute row would come to 40
    // but is held at 32, and 0.1 minutes still needs one section. With the GPU in use a section
    // covers 4 minutes whatever the memory, so 60 / 4 = 15.
    const Row rows[] = {
        {"60 min, CPU, 16 GB", 60, 16384, 0, false, 4},
        {"10 min, CPU, 16 GB", 10, 16384, 0, false, 1},
        {"600 min, CPU, 16 GB", 600, 16384, 0, false, 32},
        {"60 min, CPU, 8 GB", 60, 8192, 0, false, 8},
        {"60 min, CPU, 32 GB", 60, 32768, 0, false, 2},
        {"0.1 min", 0.1f, 16384, 0, false, 1},
        {"60 min, GPU word but no GPU found", 60, 16384, 0, true, 4},
        {"60 min, GPU found, 64 GB", 60, 65536, 8192, true, 15},
        {"60 min, GPU found, 8 GB", 60, 8192, 8192, true, 15},
        {"60 min, GPU found, no GPU bit", 60, 16384, 8192, false, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetMachine(8, 8, 3000, row.memoryMB);
        FepperGpuMemoryMB = row.gpuMB;
        // The GPU rule needs both the bit in the word and GPU memory found on the machine; the two
        // rows that have only one of them fall back to the CPU count of 4.
        EXPECT_EQ(FepperSectionCount(row.gpuBit ? kFepperUseGpu : 0, row.minutes), row.sections)
            << "wrong number of pre-separation sections";
    }
}

class FepperOptionWords : public FepperFixture {};

TEST_F(FepperOptionWords, EachChoicePacksItsBits) {
    struct Row {
        const char* name;
        uint32_t choice;
        uint16_t singleKind;
        bool guitarPiano;
        bool extras;  // downmix, reduce, several processes, stems only, speed/quality 2, GPU found
        uint32_t word;
    };
    const uint32_t stems = kFepperBass | kFepperDrums | kFepperVoice | kFepperOther;
    const uint32_t extras = kFepperDownmix | kFepperReduceThreads | kFepperSeveralProcesses;
    // The speed/quality choice is stored from bit 20 up, so choice 2 adds 0x200000. These bits are
    // kept apart from the extras above because a single-instrument word must not carry them.
    const uint32_t multiExtras = kFepperStemsOnly | kFepperUseGpu | (2u << 20);
    // The low bits name the models: 0x24 for four stems, 0x12 for six, and both together 0x24 |
    // 0x12 = 0x36. With choice 0 the word holds one instrument bit picked by singleKind, and a
    // kind the table lacks, such as 200, falls back to voice.
    const Row rows[] = {
        {"four stems", 1, 1, false, false, stems | 0x24},
        {"six-stem model", 2, 1, false, false, stems | 0x12},
        {"both models", 3, 1, false, false, stems | 0x36},
        {"both models with guitar and piano", 3, 1, true, false, 0x40005E00 | 0x36},
        {"four stems with every extra", 1, 1, false, true, stems | 0x24 | extras | multiExtras},
        {"single: drums (id 0)", 0, 7, false, false, kFepperDrums},
        {"single: bass (0xFF02)", 0, 3, false, false, kFepperBass},
        {"single: other (0xFF05)", 0, 5, false, false, kFepperOther},
        {"single: 0xFF06", 0, 0, false, false, kFepperWideFew},
        {"single: 0xFF00 is voice", 0, 1, false, false, kFepperVoice},
        {"single: id 1 is voice", 0, 6, false, false, kFepperVoice},
        {"single: a kind outside the table", 0, 200, false, false, kFepperVoice},
        {"single with extras adds no multi-instrument bits", 0, 7, false, true, kFepperDrums | extras},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLSettings = DLSettingStartValues();
        DLSettings.separationChoice = row.choice;
        DLSettings.singleInstrumentChoice = row.singleKind;
        DLSettings.separateGuitarPiano = row.guitarPiano;
        DLSettings.downmixToMono = row.extras;
        DLSettings.reduceThreads = row.extras;
        FepperSeveralProcesses = row.extras;
        DLSettings.saveStemsOnly = row.extras;
        // A choice of -1 stands for none and must add no bits; shifted to bit 20 unchanged it
        // would fill the whole top of the word.
        DLSettings.speedQualityChoice = row.extras ? 2 : -1;
        FepperGpuMemoryMB = row.extras ? 8192 : 0;
        uint32_t word = 0;
        EXPECT_EQ(FepperOptionWord(&word), row.word) << "the option word is wrong";
        EXPECT_EQ(word, row.word) << "the option word was not handed back";
    }
}

TEST_F(FepperOptionWords, TraktorWordAndInstrumentChoice) {
    DLSettings.speedQualityChoice = 1;
    DLSettings.separationChoice = 1;
    EXPECT_EQ(FepperTraktorOptionWord(nullptr, true), 0x4E00u | kFepperStemsOnly | (1u << 20) | 0x24u)
        << "the Traktor word for sending stems directly is wrong";
    DLSettings.separationChoice = 0;
    EXPECT_EQ(FepperTraktorOptionWord(nullptr, false), 0x4E00u | (1u << 20)) << "the Traktor word is wrong";

    DLSettings.separateOther = true;
    DLSettings.separateGuitarPiano = true;
    FepperUpdateInstrumentChoice();
    EXPECT_EQ(DLSettings.separationChoice, kFepperChoiceBoth) << "guitar and piano did not choose both models";
    // separateGuitarPiano is still true here, so this shows that guitar and piano count only while
    // the other instruments are separated too.
    DLSettings.separateOther = false;
    FepperUpdateInstrumentChoice();
    EXPECT_EQ(DLSettings.separationChoice, kFepperChoiceFourStems);
    // The way back from instrument id to kind has to agree with the single rows above. An unknown
    // id gives 0, the kind which that table pairs with 0xFF06.
    EXPECT_EQ(FepperKindFromInstrumentId(0xFF05), 5u);
    EXPECT_EQ(FepperKindFromInstrumentId(0), 7u);
    EXPECT_EQ(FepperKindFromInstrumentId(0x1234), 0u) << "an unknown instrument did not give kind 0";
}

TEST_F(FepperOptionWords, SpeedQualityNames) {
    EXPECT_EQ(std::u16string(FepperSpeedQualityText(0)), u"Fast Separation");
    EXPECT_EQ(std::u16string(FepperSpeedQualityText(2)), u"Highest Quality");
    // This has to follow the call for 2: a choice above 3 leaves the text buffer alone, so the
    // name from the previous call is expected again. After choice 0 it would be another name.
    EXPECT_EQ(std::u16string(FepperSpeedQualityText(7)), u"Highest Quality")
        << "a choice above 3 changed the buffer";
    EXPECT_EQ(std::u16string(FepperSpeedQualityText(3)), u"Ultra (Takes time)");
}

class FepperEstimate : public FepperFixture {};

TEST_F(FepperEstimate, PartsOfAFixedMachineWorkedOutByHand) {
    // 8 cores at 3000 MHz: 8 workers, so one minute of audio costs 1.3 / 8 = 0.1625; the separation
    // program runs min(4, 8 - 2) = 4 jobs, which take 0.3 of the time of one.
    const uint32_t word = kFepperBass | kFepperDrums | kFepperVoice | kFepperOther | 0x24;
    struct Row {
        const char* name;
        uint32_t word;
        float minutes;
        float parts[kFepperEstimateParts];
        float total;
    };
    // Ten minutes at 0.1625 each. The first row's model run is then 1.625 * 0.3 * 560 = 273 and
    // its part 4 is 1.625 * 33.25 + 1, about 55.03; all its parts add up to about 657.29.
    const float perMinute10 = 1.625f;
    // Zero minutes asks for the cost of one minute, so 0.1625 replaces 1.625 and the set-up falls
    // from 8 to 8 / 3. Stems only leaves just set-up and model run. The mono row scales its part
    // by 0.75: 1.625 * 0.75 * 62.34 + 1 is about 76.98.
    const Row rows[] = {
        {"four stems, 10 minutes", word, 10.0f,
         {8.0f, perMinute10 * 0.3f * 560.0f, 0, 0, perMinute10 * 33.25f + 1, perMinute10 * 21.56f + 1,
          perMinute10 * 111.95f + 1, 0, 0, 0, perMinute10 * 62.34f + 1},
         0},
        {"four stems, per minute", word, 0.0f,
         {8.0f / 3.0f, 0.1625f * 0.3f * 560.0f, 0, 0, 0.1625f * 33.25f + 1, 0.1625f * 21.56f + 1,
          0.1625f * 111.95f + 1, 0, 0, 0, 0.1625f * 62.34f + 1},
         0},
        {"speed/quality 1 leaves the model out", word | (1u << 20), 10.0f,
         {0, 0, 0, 0, perMinute10 * 33.25f + 1, perMinute10 * 21.56f + 1, perMinute10 * 111.95f + 1, 0, 0, 0,
          perMinute10 * 62.34f + 1},
         0},
        {"six-stem model with guitar and piano, stems only", 0x12 | kFepperGuitar | kFepperPiano | kFepperStemsOnly,
         10.0f, {0, 0, 8.0f, perMinute10 * 0.3f * 560.0f, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"single 0xFF06 instrument, mono", kFepperWideFew | kFepperDownmix, 10.0f,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, perMinute10 * 0.75f * 62.34f + 1, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float parts[kFepperEstimateParts];
        const float total = FepperEstimateTime(row.word, parts, row.minutes);
        float expectedTotal = 0;
        for (int32_t k = 0; k < kFepperEstimateParts; ++k) {
            EXPECT_NEAR(parts[k], row.parts[k], 1e-3f * (1 + std::fabs(row.parts[k]))) << "part " << k << " is wrong";
            expectedTotal += row.parts[k];  // one section at this length and memory
        }
        EXPECT_NEAR(total, expectedTotal, 1e-3f * expectedTotal) << "the total is not the sum of the parts";
    }
}

TEST_F(FepperEstimate, SetUpIsCountedOncePerSection) {
    // 60 minutes at 16 GB are cut into 4 sections, each with its own model set-up.
    float parts[kFepperEstimateParts];
    // Stems only keeps the other parts at 0, so the total has just two terms. At the 0.1625 per
    // minute worked out above, the model run would be 60 * 0.1625 * 0.3 * 560 = 1638, and four
    // set-ups of 8 bring it to 1670.
    const float total = FepperEstimateTime(0x24 | 0x4 | kFepperStemsOnly, parts, 60.0f);
    EXPECT_NEAR(total, 4 * parts[kFepperPartFourStemSetup] + parts[kFepperPartFourStemModel], 1e-2f)
        << "the set-up was not counted for every section";
    EXPECT_EQ(parts[kFepperPartFourStemSetup], 8.0f);
}

TEST_F(FepperEstimate, WordZeroMeansTheCurrentOptions) {
    DLSettings.separationChoice = 1;
    float fromOptions[kFepperEstimateParts];
    float fromWord[kFepperEstimateParts];
    EXPECT_EQ(FepperEstimateTime(0, fromOptions, 5.0f), FepperEstimateTime(FepperOptionWord(nullptr), fromWord, 5.0f))
        << "word 0 did not estimate the current options";
}

class FepperPresets : public FepperFixture {};

namespace {

int32_t alertCalls = 0;
int32_t alertAnswer = kAlertOk;
int32_t CountingAlert(const char16_t*, const char16_t*, int32_t) {
    ++alertCalls;
    return alertAnswer;
}

}  // namespace

TEST_F(FepperPresets, DiskSpaceWarningComesAtMostOnceForEachCaller) {
    SetAlertAnswerProvider(CountingAlert);
    alertCalls = 0;
    struct Row {
        const char* name;
        uint64_t freeGB;
        int32_t answer;
        bool proceeds;
        int32_t asked;  // alerts shown so far
    };
    bool shown = false;
    // The order matters: the third row depends on the second having set the shared mark. The first
    // and third rows have Cancel ready yet expect to proceed, which can only hold if no alert was
    // asked for.
    const Row rows[] = {
        {"plenty of space", 200, kAlertCancel, true, 0},
        {"14 GB, OK", 14, kAlertOk, true, 1},
        {"14 GB again: not asked twice", 14, kAlertCancel, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        alertAnswer = row.answer;
        EXPECT_EQ(FepperDiskSpaceCheck(row.freeGB << 30, &shown), row.proceeds) << "the check decided wrongly";
        EXPECT_EQ(alertCalls, row.asked) << "the warning was shown the wrong number of times";
    }
    // A fresh mark must bring the warning back. The alert count goes on from the 1 reached in the
    // loop, hence 2 below.
    bool otherMark = false;
    alertAnswer = kAlertCancel;
    EXPECT_FALSE(FepperDiskSpaceCheck(uint64_t{3} << 30, &otherMark)) << "Cancel did not stop the separation";
    EXPECT_EQ(alertCalls, 2) << "another caller's mark stopped this caller's warning";
}

TEST_F(FepperPresets, ScriptAndTraktorPresetsSetTheirChoices) {
    DLSettings.separationChoice = 3;
    DLSettings.speedQualityChoice = -1;
    DLSettings.mlEngineVersion = 0;
    DLSettings.downmixToMono = true;
    DLSettings.singleInstrumentChoice = 7;
    FepRangeStart = 3.0f;
    FepRangeEnd = 9.0f;
    EXPECT_TRUE(FepperPresetScript());
    // FepperChoice points to the choice in force. The preset points it away from the user's
    // setting, so *FepperChoice reads single while separationChoice keeps its 3.
    EXPECT_EQ(*FepperChoice, kFepperChoiceSingle) << "the script preset is not single instrument";
    EXPECT_EQ(DLSettings.separationChoice, 3u) << "the preset changed the user's own choice";
    EXPECT_TRUE(FepperSingleInstrumentOnly);
    EXPECT_EQ(DLSettings.speedQualityChoice, 0);
    EXPECT_EQ(DLSettings.mlEngineVersion, FepperDefaultEngineVersion);
    EXPECT_FALSE(DLSettings.downmixToMono);
    EXPECT_EQ(FepRangeStart, -1.0f) << "the preset kept the time range";
    EXPECT_EQ(FepperOptionWord(nullptr), kFepperDrums) << "the preset's word is not the chosen instrument's";

    SetAlertAnswerProvider(CountingAlert);
    alertAnswer = kAlertYes;
    bool sendDirect = true;
    FepperPresetTraktor(&sendDirect);
    EXPECT_FALSE(sendDirect) << "Yes to editing the stems first still sends them directly";
    EXPECT_EQ(*FepperChoice, kFepperChoiceFourStems) << "the Traktor preset is not four stems";
    EXPECT_FALSE(FepperSingleInstrumentOnly);
    alertAnswer = kAlertNo;
    FepperPresetTraktor(&sendDirect);
    EXPECT_TRUE(sendDirect) << "No to editing the stems did not send them directly";
}

TEST_F(FepperEstimate, RemainingTimeAndPendingMinutes) {
    struct Row {
        uint8_t state;
        float remaining;
    };
    // States up to 100 are a percentage done: 40 leaves 200 * (1 - 0.4) = 120 seconds. 255 is no
    // percentage and leaves the whole estimate; read as one it would give -310. 101 leaves 0, not
    // a negative time.
    const Row rows[] = {{255, 200.0f}, {40, 120.0f}, {0, 200.0f}, {100, 0.0f}, {101, 0.0f}};
    const int32_t fep = AddFep(u"Queued");
    FepperEntryRuntime fields = FepperEntryFields(FepListEntries[fep]);
    fields.estimateSeconds = 200.0f;
    FepperSetEntryFields(FepListEntries[fep], fields);
    for (const Row& row : rows) {
        SCOPED_TRACE("state " + std::to_string(row.state));
        FepListEntries[fep].fepperState = row.state;
        EXPECT_FLOAT_EQ(FepperRemainingTime(fep), row.remaining) << "the time left is wrong";
    }

    OpenFileQueue.count = 2;
    OpenFileQueue.entries[0].duration = 120.0f;
    OpenFileQueue.entries[1].duration = 30.0f;
    EXPECT_FLOAT_EQ(FepperPendingMinutes(), 2.5f) << "the waiting audio was not added up";
    // The range is applied to each file by itself. From 10 to 60 seconds the first file of 120
    // gives 50, and the second of 30 gives 20 because it ends before the range does, so 70 / 60
    // minutes wait.
    FepRangeStart = 10.0f;
    FepRangeEnd = 60.0f;
    EXPECT_FLOAT_EQ(FepperPendingMinutes(), (50.0f + 20.0f) / 60.0f) << "the time range did not clip the waiting audio";
    FepRangeEnd = -1.0f;
    EXPECT_FLOAT_EQ(FepperPendingMinutes(), (110.0f + 20.0f) / 60.0f)
        << "an open range end did not mean the file's end";
    // The queue is global, so the made-up entries are taken out again before another test looks at
    // it.
    OpenFileQueue.count = 0;
    OpenFileQueue.entries[0].duration = 0.0f;
    OpenFileQueue.entries[1].duration = 0.0f;
}
