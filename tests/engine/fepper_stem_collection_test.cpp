// Taking a finished pre-separation's stems: a source separated in three sections runs the four-stem
// model once per section and ends with each stem joined from its sections and queued as one job and one
// FepCut named after the Fep; the stems-only road with only the vocals asked for sums the rest into
// "instruments.wav", saturating; a stem an unfinished job already has is not queued again. The stem
// files are put in place as the separation program writes them; the FepList is the test's, reached
// through a stand-in of the hooks, and the WAVE files through the media folder's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fepper/fepper_estimate.h"
#include "engine/fepper/fepper_stem_collection.h"
#include "engine/fepper/fepper_wave_files.h"
#include "fepper_fixture.h"
#include "media/wave_samples.h"
#include "platform/folders.h"
#include "storage/fep_list.h"
#include "support/scoped_hook.h"

namespace {

constexpr uint32_t kSongId = 41;

struct AddedCut {
    std::u16string name;
    uint32_t bit;
};
std::vector<AddedCut> addedCuts;
std::u16string fepFile;

FepperStemHooks StandInHooks() {
    FepperStemHooks hooks{};
    hooks.fepIndex = [](uint32_t id) { return id == kSongId && FepListCount > 0 ? 0 : -1; };
    hooks.optionWord = [](int32_t index) { return FepListEntries[index].fepperBits; };
    hooks.setOptionWord = [](int32_t index, uint32_t word) { FepListEntries[index].fepperBits = word; };
    hooks.fepNames = [](int32_t index, std::u16string* name, std::u16string* file) {
        *name = FepListEntries[index].name;
        *file = fepFile;
    };
    hooks.addStemCut = [](int32_t, const char16_t* name, uint32_t bit) {
        addedCuts.push_back({name, bit});
        return true;
    };
    return hooks;
}

WaveFormat Stereo16() {
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = 2;
    format.sampleRate = 44100;
    format.blockAlign = 4;
    format.avgBytesPerSecond = 44100 * 4;
    format.bitsPerSample = 16;
    return format;
}

std::u16string WavesFolder(const char16_t* name) {
    char16_t path[1024] = {};
    GetFepWavesPath(path, name);
    return path;
}

void WriteStem(const std::u16string& folder, const std::u16string& name, const std::vector<int16_t>& samples) {
    std::filesystem::create_directories(std::filesystem::path(folder));
    const WaveFormat format = Stereo16();
    ASSERT_NE(FepperWriteWave(samples.data(), static_cast<uint32_t>(samples.size()), folder.c_str(), name.c_str(),
                              &format),
              nullptr);
}

std::vector<int16_t> ReadStem(const std::u16string& folder, const char16_t* name) {
    uint32_t count = 0;
    const auto bytes = FepperReadWave(folder.c_str(), name, &count, nullptr);
    if (!bytes) return {};
    std::vector<int16_t> samples(count);
    std::memcpy(samples.data(), bytes->data(), count * 2);
    return samples;
}

class FepperStemCollection : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        std::filesystem::remove_all(std::filesystem::path(WavesFolder(nullptr)));
        addedCuts.clear();
        char16_t feps[1024] = {};
        GetFepsPath(feps, u"Song.fep");
        fepFile = feps;
        AddFep(u"Song");
        four = WavesFolder(u"htdemucs/section");
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
        FepperStemsOnlyCount = 0;
    }
    void TearDown() override {
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
        FepperStemsOnlyCount = 0;
        std::filesystem::remove_all(std::filesystem::path(WavesFolder(nullptr)));
        FepperFixture::TearDown();
    }
    // The separation program reports the job of the Fep done.
    static void JobDone() {
        FepperSeparationJob = 7;
        FepperSeparationFep = kSongId;
        FepperSeparationDone.store(true);
        FepperSeparationFailed.store(false);
    }
    static void SetFolder(char16_t* folder, const std::u16string& path) {
        std::copy(path.begin(), path.end(), folder);
        folder[path.size()] = 0;
    }
    std::u16string four;
    ScopedHook<FepperWaveFileHooks> waves{SetFepperWaveFileHooks,
                                          FepperWaveFileHooks{WaveReadSamples, WaveWriteSamples, WaveAppendSamples}};
    ScopedHook<FepperStemHooks> stems{SetFepperStemHooks, StandInHooks()};
};

}  // namespace

TEST_F(FepperStemCollection, ThreeSectionsAreSeparatedInTurnJoinedAndQueued) {
    FepListEntry& song = FepListEntries[0];
    song.duration = 40.0f * 60.0f;
    song.fepperBits = kFepperWantFourStem | kFepperInSections | kFepperFourStemRunning | kFepperVoice |
                      kFepperDrums | kFepperBass | kFepperOther;
    ASSERT_EQ(FepperEntrySectionCount(0), 3) << "the fixture's source is not cut in three sections";
    const std::u16string sections = WavesFolder(u"__sections__");
    SetFolder(FepperSeparationInput, sections + u"/section.wav");
    SetFolder(FepperFourStemFolder, four);
    WriteStem(sections, u"section.wav", {0, 0});
    WriteStem(sections, u"section.wav.1.wav", {1, 1});
    WriteStem(sections, u"section.wav.2.wav", {2, 2});
    const char16_t* names[] = {u"vocals", u"drums", u"bass", u"other"};

    for (int16_t k = 0; k < 3; ++k) {
        for (int16_t n = 0; n < 4; ++n) {
            WriteStem(four, std::u16string(names[n]) + u".wav", {static_cast<int16_t>(10 * n + k), k});
        }
        JobDone();
        ASSERT_TRUE(FepperCollectStems()) << "the finished job of section " << k << " was not taken";
        EXPECT_EQ(FepperSeparationJob, 0) << "the finished job was not forgotten";
        if (k < 2) {
            EXPECT_EQ(FepperQueuedFourStem, kSongId) << "section " << k + 1 << " was not queued";
            EXPECT_EQ((song.fepperBits & kFepperSectionMask) >> kFepperSectionShift, static_cast<uint32_t>(k + 1));
            EXPECT_EQ(song.fepperBits & (kFepperStartFourStem | kFepperFourStemRunning), kFepperStartFourStem);
            EXPECT_EQ(ReadStem(sections, u"section.wav"), (std::vector<int16_t>{int16_t(k + 1), int16_t(k + 1)}))
                << "the next section is not the separation's input";
            // The next start takes the job.
            FepperQueuedFourStem = 0x7FFFFFFF;
            song.fepperBits = (song.fepperBits & ~kFepperStartFourStem) | kFepperFourStemRunning;
        }
    }
    for (int16_t n = 0; n < 4; ++n) {
        const std::u16string file = std::u16string(names[n]) + u".wav";
        const std::vector<int16_t> joined = {int16_t(10 * n), 0, int16_t(10 * n + 1), 1, int16_t(10 * n + 2), 2};
        EXPECT_EQ(ReadStem(four, file.c_str()), joined) << "the " << WideToUtf8(names[n]) << " sections were not joined in order";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(four + u"/" + names[n] + u"_0.wav")))
            << "a section file was left behind";
    }
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(sections))) << "the sections were not cleared away";
    EXPECT_EQ(song.fepperBits & (kFepperFourStemRunning | kFepperSixStemRunning), 0u);

    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 4u) << "not one job per stem";
    const struct {
        const char16_t* cut;
        uint32_t kind;
        uint32_t bit;
        int32_t last;
    } expected[] = {{u"Song_vocals.wav", 1, 0x800, 0},
                    {u"Song_drums.wav", 7, 0x200, 0},
                    {u"Song_bass.wav", 3, 0x400, 0},
                    {u"Song_other.wav", 5, 0x2000, 10}};
    ASSERT_EQ(addedCuts.size(), 4u) << "not one FepCut per stem";
    char16_t feps[1024] = {};
    GetFepsPath(feps, nullptr);
    for (size_t p = 0; p < 4; ++p) {
        const FepperQueueEntry& job = jobs[p];
        EXPECT_EQ(std::u16string(job.cutName), expected[p].cut);
        EXPECT_EQ(std::u16string(job.fepPath), std::u16string(feps) + u"/" + expected[p].cut + u".fep")
            << "the stem's project file does not lie beside the Fep's";
        EXPECT_EQ(std::u16string(job.sourcePath), four + u"/" + names[p] + u".wav");
        EXPECT_EQ(job.state, kFepperJobQueued);
        EXPECT_EQ(job.flags, expected[p].kind * 16 + kFepperJobStem);
        EXPECT_EQ(job.jobParams[0], static_cast<int32_t>(p << 20));
        EXPECT_EQ(job.jobParams[3], expected[p].last);
        EXPECT_EQ(job.startTime, -1.0f);
        EXPECT_EQ(addedCuts[p].name, expected[p].cut);
        EXPECT_EQ(addedCuts[p].bit, expected[p].bit);
    }
}

TEST_F(FepperStemCollection, VocalsOnlyStemsGetTheRestSummedAsInstruments) {
    FepListEntries[0].fepperBits = kFepperWantFourStem | kFepperFourStemRunning | kFepperStemsOnly | kFepperVoice;
    SetFolder(FepperFourStemFolder, four);
    WriteStem(four, u"vocals.wav", {5, 5, 5, 5});
    WriteStem(four, u"drums.wav", {32767, -32768, 100, -7});
    WriteStem(four, u"other.wav", {32767, -32768, 20, 3});
    WriteStem(four, u"bass.wav", {1, -1, 3, 0});
    JobDone();
    ASSERT_TRUE(FepperCollectStems());
    EXPECT_EQ(ReadStem(four, u"instruments.wav"), (std::vector<int16_t>{32767, -32768, 123, -4}))
        << "the instruments are not the saturated sum of drums, other and bass";
    ASSERT_EQ(FepperStemsOnlyCount, 5) << "the stems did not wait for the Stems folder";
    EXPECT_EQ(FepperStemsOnlyFep, kSongId);
    EXPECT_EQ(std::u16string(FepperStemList[4]), four + u"/instruments.wav");
    EXPECT_TRUE(ReadQueue().empty()) << "stems only were queued for fepping";
}

TEST_F(FepperStemCollection, AJobThatFailedOrIsNotDoneIsNotTaken) {
    FepListEntries[0].fepperBits = kFepperWantFourStem | kFepperFourStemRunning | kFepperVoice;
    JobDone();
    FepperSeparationDone.store(false);
    EXPECT_FALSE(FepperCollectStems()) << "a running job was taken";
    JobDone();
    FepperSeparationFailed.store(true);
    EXPECT_FALSE(FepperCollectStems()) << "a failed job was taken as finished";
    EXPECT_EQ(FepperSeparationJob, 7) << "a failed job was forgotten here instead of by the idle pump";
}

TEST_F(FepperStemCollection, AStemWithAnUnfinishedJobIsNotQueuedAgain) {
    FepListEntries[0].fepperBits = kFepperWantFourStem | kFepperVoice | kFepperDrums;
    const std::u16string vocals = four + u"/vocals.wav";
    const std::u16string drums = four + u"/drums.wav";
    ASSERT_TRUE(WriteQueue({QueueJob(vocals, u"/x/a.fep", 40), QueueJob(drums, u"/x/b.fep", kFepperJobDone)}));
    char16_t list[2][1024] = {};
    SetFolder(list[0], vocals);
    SetFolder(list[1], drums);
    ASSERT_TRUE(FepperQueueStems(list, 2, 0));
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(std::u16string(jobs[0].fepPath), u"/x/a.fep") << "the unfinished job was touched";
    EXPECT_EQ(std::u16string(jobs[1].cutName), u"Song_drums.wav") << "the finished job did not make way";
    ASSERT_EQ(addedCuts.size(), 1u);
}
