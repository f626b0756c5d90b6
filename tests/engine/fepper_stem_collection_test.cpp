// Taking a finished pre-separation's stems: a source separated in three sections runs the four-stem
// model once per section and ends with each stem joined from its sections and queued as one job and one
// FepCut named after the Fep; the stems-only road with only the vocals asked for sums the rest into
// "instruments.wav", saturating; a stem an unfinished job already has is not queued again. The stem
// files are put in place as the separation program writes them; the FepList and the WAVE files are the
// real ones, and the programs outside Korvo the stems-only road asks (ffmpeg, the file manager, Traktor)
// are a recording stand-in of its hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fepper/fepper_estimate.h"
#include "app/fepper/fepper_stem_collection.h"
#include "app/fepper/fepper_stem_merge.h"
#include "app/fepper/fepper_wave_files.h"
#include "fepper_fixture.h"
#include "media/wave_samples.h"
#include "platform/folders.h"
#include "storage/fep_list.h"
#include "support/scoped_hook.h"

namespace {

// ListSong gives this id to entry 0 and JobDone reports the job under it, so the two must agree
// for a finished job to find its Fep.
constexpr uint32_t kSongId = 41;

// SetUp fills this before it calls ListSong, which copies it into the entry.
std::u16string fepFile;
// The stems-only road's outside world: the conversions asked for and the folders shown.
struct Conversion {
    std::u16string source, destination, codec, sampleFormat;
    uint32_t rate;
};
// The hook lambdas capture nothing, so what they record lives at namespace scope and outlasts a
// test; SetUp has to clear it.
std::vector<Conversion> conversions;
std::vector<std::u16string> shownFolders;
// Traktor's side: what writing its stem file answers, the stem files it was given, the Feps it was told
// are done.
int32_t traktorAnswer = 0;
std::vector<std::u16string> traktorStems;
std::vector<int32_t> traktorDone;

FepperStemsOnlyHooks StemStandInHooks() {
    FepperStemsOnlyHooks hooks{};
    // The conversion copies the file, as ffmpeg would write the destination.
    hooks.convertRate = [](const char16_t* source, const char16_t* destination, const char16_t* codec, uint32_t rate,
                           const char16_t* sampleFormat) {
        // The request is recorded before the copy, so a conversion that fails still counts as
        // asked for.
        conversions.push_back({source, destination, codec, sampleFormat, rate});
        std::error_code error;
        // With an error code copy_file answers false instead of throwing, also when the
        // destination already exists, since no overwrite option is given.
        return std::filesystem::copy_file(std::filesystem::path(source), std::filesystem::path(destination), error);
    };
    hooks.showFolder = [](const char16_t* path) { shownFolders.emplace_back(path); };
    hooks.traktorStemFile = [](int32_t, const char16_t* stems) {
        // The four paths arrive as one flat block with 1024 characters for each, so path 2 starts
        // at character 2048.
        for (int32_t k = 0; k < 4; ++k) traktorStems.emplace_back(stems + k * 1024);
        return traktorAnswer;
    };
    hooks.traktorDone = [](int32_t index) { traktorDone.push_back(index); };
    return hooks;
}

// The stem FepCuts the entry holds: name and stem bit.
struct AddedCut {
    std::u16string name;
    uint32_t bit;
};
std::vector<AddedCut> AddedCuts(const FepListEntry& entry) {
    std::vector<AddedCut> cuts;
    for (int32_t c = 0; c < entry.cutCount; ++c) {
        // The mask keeps bits 9 to 14, one for each of six stems; 0x200, 0x400, 0x800 and 0x2000
        // in the section test all lie inside it. Other flags of the cut are dropped so the
        // comparison sees the stem alone.
        cuts.push_back({entry.cuts[c].name, static_cast<uint32_t>(entry.cuts[c].flags & 0x7E00u)});
    }
    return cuts;
}

WaveFormat Stereo16() {
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = 2;
    format.sampleRate = 44100;
    // One frame is 2 channels of 2 bytes, so 4 bytes, and a second takes 44100 * 4 = 176400 bytes.
    // These fields have to agree with the channel count and the depth.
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

// Samples are interleaved left and right, so {1, 1} is a single stereo frame, and the count passed
// on is in samples, not frames or bytes. The function returns void because ASSERT_NE needs that; a
// failed assertion leaves only this helper, and the calling test runs on.
void WriteStem(const std::u16string& folder, const std::u16string& name, const std::vector<int16_t>& samples) {
    std::filesystem::create_directories(std::filesystem::path(folder));
    const WaveFormat format = Stereo16();
    ASSERT_NE(FepperWriteWave(samples.data(), static_cast<uint32_t>(samples.size()), folder.c_str(), name.c_str(),
                              &format),
              nullptr);
}

// A file that cannot be read gives an empty vector, so a missing stem shows up as a failed
// comparison in the test rather than a crash.
std::vector<int16_t> ReadStem(const std::u16string& folder, const char16_t* name) {
    uint32_t count = 0;
    const auto bytes = FepperReadWave(folder.c_str(), name, &count, nullptr);
    if (!bytes) return {};
    std::vector<int16_t> samples(count);
    // The count is in 16-bit samples, hence two bytes for each.
    std::memcpy(samples.data(), bytes->data(), count * 2);
    return samples;
}

class FepperStemCollection : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        std::filesystem::remove_all(std::filesystem::path(WavesFolder(nullptr)));
        conversions.clear();
        shownFolders.clear();
        traktorAnswer = 0;
        traktorStems.clear();
        traktorDone.clear();
        // The flag outlives a test, so it is reset here; otherwise a folder opened in one test
        // would carry over into the next one's count of shown folders.
        FepperStemsFolderOpened = false;
        char16_t stemsFolder[1024] = {};
        GetStemsPath(stemsFolder, nullptr);
        std::filesystem::remove_all(std::filesystem::path(stemsFolder));
        char16_t feps[1024] = {};
        GetFepsPath(feps, u"Song.fep");
        fepFile = feps;
        // Needs fepFile, which was set just above, and the empty list the base fixture leaves.
        ListSong();
        // The separation's output folder is named after its input file: section.wav ends up in
        // htdemucs/section. Tests with another input set their own path.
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
    // The Fep "Song" with the id kSongId and its project file in the Feps folder, as entry 0.
    void ListSong() {
        // The id and the path are written to entry 0, so the list must be empty when this is
        // called; otherwise the new Fep would land further back and an older one would be
        // overwritten.
        AddFep(u"Song");
        FepListEntries[0].fepId = kSongId;
        WideCopy(FepListEntries[0].documentPath, kFepPathCapacity, fepFile.c_str());
    }
    // The separation program reports the job of the Fep done.
    static void JobDone() {
        // Any number but 0 would do, as 0 stands for no job. A test that wants an unfinished or
        // failed job calls this first and then changes the one flag.
        FepperSeparationJob = 7;
        FepperSeparationFep = kSongId;
        FepperSeparationDone.store(true);
        FepperSeparationFailed.store(false);
    }
    // Copies the path with its closing zero; the target needs room for path.size() + 1 characters.
    static void SetFolder(char16_t* folder, const std::u16string& path) {
        std::copy(path.begin(), path.end(), folder);
        folder[path.size()] = 0;
    }
    std::u16string four;
    // Being a member of the fixture, the hook is set when the test object is built, before SetUp
    // runs, so no test can reach the real programs by way of these calls.
    ScopedHook<FepperStemsOnlyHooks> outside{SetFepperStemsOnlyHooks, StemStandInHooks()};
};

}  // namespace

// Plays the separation program by hand: each round writes the four stems of one section, reports
// the job done and lets FepperCollectStems take it. After the first two rounds the next section
// must be queued; after the third the stems are joined, the section files cleared and the jobs
// queued.
TEST_F(FepperStemCollection, ThreeSectionsAreSeparatedInTurnJoinedAndQueued) {
    FepListEntry& song = FepListEntries[0];
    // Forty minutes are cut in three sections; the twenty minutes of a later test give two.
    song.duration = 40.0f * 60.0f;
    song.fepperBits = kFepperWantFourStem | kFepperInSections | kFepperFourStemRunning | kFepperVoice |
                      kFepperDrums | kFepperBass | kFepperOther;
    ASSERT_EQ(FepperEntrySectionCount(0), 3) << "the fixture's source is not cut in three sections";
    const std::u16string sections = WavesFolder(u"__sections__");
    SetFolder(FepperSeparationInput, sections + u"/section.wav");
    SetFolder(FepperFourStemFolder, four);
    // Section k holds the samples {k, k}, so reading section.wav later tells which section has
    // been moved into the input's place.
    WriteStem(sections, u"section.wav", {0, 0});
    WriteStem(sections, u"section.wav.1.wav", {1, 1});
    WriteStem(sections, u"section.wav.2.wav", {2, 2});
    const char16_t* names[] = {u"vocals", u"drums", u"bass", u"other"};

    // The rounds go from 0 to 2, and only the first two leave another section to do.
    for (int16_t k = 0; k < 3; ++k) {
        for (int16_t n = 0; n < 4; ++n) {
            // The left sample tells stem and section, the right one the section alone: the drums
            // (n = 1) of section 2 are {12, 2}. A swapped stem or a wrong order would show in the
            // joined file.
            WriteStem(four, std::u16string(names[n]) + u".wav", {static_cast<int16_t>(10 * n + k), k});
        }
        JobDone();
        ASSERT_TRUE(FepperCollectStems()) << "the finished job of section " << k << " was not taken";
        EXPECT_EQ(FepperSeparationJob, 0) << "the finished job was not forgotten";
        if (k < 2) {
            EXPECT_EQ(FepperQueuedFourStem, kSongId) << "section " << k + 1 << " was not queued";
            // The section bits of the entry already name the coming section: 1 after round 0, 2
            // after round 1.
            EXPECT_EQ((song.fepperBits & kFepperSectionMask) >> kFepperSectionShift, static_cast<uint32_t>(k + 1));
            // Both bits are masked together, so this also demands that the running bit was cleared
            // when the start bit was set.
            EXPECT_EQ(song.fepperBits & (kFepperStartFourStem | kFepperFourStemRunning), kFepperStartFourStem);
            // The next section takes over the name section.wav, so the separation writes into the
            // same output folder again.
            EXPECT_EQ(ReadStem(sections, u"section.wav"), (std::vector<int16_t>{int16_t(k + 1), int16_t(k + 1)}))
                << "the next section is not the separation's input";
            // The next start takes the job.
            FepperQueuedFourStem = 0x7FFFFFFF;
            // Sets the bits as they stand while a job runs; without this the next round would not
            // show that collecting clears the running bit.
            song.fepperBits = (song.fepperBits & ~kFepperStartFourStem) | kFepperFourStemRunning;
        }
    }
    for (int16_t n = 0; n < 4; ++n) {
        const std::u16string file = std::u16string(names[n]) + u".wav";
        // For the bass (n = 2) this is {20, 0, 21, 1, 22, 2}: one frame from each section, in
        // order.
        const std::vector<int16_t> joined = {int16_t(10 * n), 0, int16_t(10 * n + 1), 1, int16_t(10 * n + 2), 2};
        EXPECT_EQ(ReadStem(four, file.c_str()), joined) << "the " << WideToUtf8(names[n]) << " sections were not joined in order";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(four + u"/" + names[n] + u"_0.wav")))
            << "a section file was left behind";
    }
    // The folder itself has to remain, since is_empty throws on a path that does not exist.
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
    // The cuts are compared by position, so they must be added in the same order as the jobs:
    // vocals, drums, bass, other.
    const std::vector<AddedCut> addedCuts = AddedCuts(song);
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
        // The kind sits above the low four bits: the drums' kind 7 adds 7 * 16 = 112 to the stem
        // flag.
        EXPECT_EQ(job.flags, expected[p].kind * 16 + kFepperJobStem);
        // The stem's position is kept from bit 20 up: 0 for the vocals, 1048576 for the drums,
        // 2097152 for the bass, 3145728 for the other stem.
        EXPECT_EQ(job.jobParams[0], static_cast<int32_t>(p << 20));
        // Of these four only the other stem carries a value here, 10; once guitar and piano are
        // split off too, it is 30.
        EXPECT_EQ(job.jobParams[3], expected[p].last);
        EXPECT_EQ(job.startTime, -1.0f);
        EXPECT_EQ(addedCuts[p].name, expected[p].cut);
        EXPECT_EQ(addedCuts[p].bit, expected[p].bit);
    }
}

// With the vocals alone asked for, the three remaining stems are added sample by sample into a
// fifth file, and the finished list waits for FepperPlaceStemsOnly instead of entering the queue.
TEST_F(FepperStemCollection, VocalsOnlyStemsGetTheRestSummedAsInstruments) {
    FepListEntries[0].fepperBits = kFepperWantFourStem | kFepperFourStemRunning | kFepperStemsOnly | kFepperVoice;
    SetFolder(FepperFourStemFolder, four);
    // The vocals must stay out of the sum: with them the third sample would be 128 instead of 123.
    WriteStem(four, u"vocals.wav", {5, 5, 5, 5});
    WriteStem(four, u"drums.wav", {32767, -32768, 100, -7});
    WriteStem(four, u"other.wav", {32767, -32768, 20, 3});
    WriteStem(four, u"bass.wav", {1, -1, 3, 0});
    JobDone();
    ASSERT_TRUE(FepperCollectStems());
    // The first sample sums to 32767 + 32767 + 1 = 65535 and is held at 32767, the second to
    // -65537 and is held at -32768; wrapping would give -1 for both. The others fit: 100 + 20 + 3
    // = 123 and -7 + 3 + 0 = -4.
    EXPECT_EQ(ReadStem(four, u"instruments.wav"), (std::vector<int16_t>{32767, -32768, 123, -4}))
        << "the instruments are not the saturated sum of drums, other and bass";
    // Four separated stems plus the summed file, which comes last at index 4.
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
    // Done and failed are set together here, so the done mark alone must not be enough to take the
    // job.
    JobDone();
    FepperSeparationFailed.store(true);
    EXPECT_FALSE(FepperCollectStems()) << "a failed job was taken as finished";
    EXPECT_EQ(FepperSeparationJob, 7) << "a failed job was forgotten here instead of by the idle pump";
}

TEST_F(FepperStemCollection, AStemWithAnUnfinishedJobIsNotQueuedAgain) {
    FepListEntries[0].fepperBits = kFepperWantFourStem | kFepperVoice | kFepperDrums;
    const std::u16string vocals = four + u"/vocals.wav";
    const std::u16string drums = four + u"/drums.wav";
    // The vocals' job has a state other than done and so counts as unfinished, while the drums'
    // job is done. The sources must equal the listed stem paths for either to matter.
    ASSERT_TRUE(WriteQueue({QueueJob(vocals, u"/x/a.fep", 40), QueueJob(drums, u"/x/b.fep", kFepperJobDone)}));
    char16_t list[2][1024] = {};
    SetFolder(list[0], vocals);
    SetFolder(list[1], drums);
    // Called directly, without a separation job, because only the check against the queue is of
    // interest.
    ASSERT_TRUE(FepperQueueStems(list, 2, 0));
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    // Still two jobs: the vocals' old one stays in front, and the drums' finished one is replaced
    // by a new one.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(std::u16string(jobs[0].fepPath), u"/x/a.fep") << "the unfinished job was touched";
    EXPECT_EQ(std::u16string(jobs[1].cutName), u"Song_drums.wav") << "the finished job did not make way";
    // The skipped vocals get no FepCut either; only the drums add one.
    ASSERT_EQ(AddedCuts(FepListEntries[0]).size(), 1u);
}

// The four-stem model runs first, and its other.wav becomes the input of the six-stem model.
// Nothing may be queued between the passes, because the second one still changes that file.
TEST_F(FepperStemCollection, BothModelsRunTheSixStemModelOnTheFourStemRest) {
    FepListEntry& song = FepListEntries[0];
    song.fepperBits = kFepperWantFourStem | kFepperWantSixStem | kFepperStartSixStem | kFepperFourStemRunning |
                      kFepperVoice | kFepperDrums | kFepperBass | kFepperOther | kFepperGuitar | kFepperPiano;
    four = WavesFolder(u"htdemucs/Song");
    // Named after the second pass's input, other.wav, not after the song.
    const std::u16string six = WavesFolder(u"htdemucs_6s/other");
    SetFolder(FepperFourStemFolder, four);
    for (const char16_t* name : {u"vocals.wav", u"drums.wav", u"bass.wav", u"other.wav"}) WriteStem(four, name, {9, 9});
    JobDone();
    ASSERT_TRUE(FepperCollectStems());
    EXPECT_EQ(FepperQueuedSixStem, kSongId) << "the six-stem pass was not queued";
    EXPECT_EQ(std::u16string(FepperSeparationInput), four + u"/other.wav")
        << "the six-stem pass does not run on the four-stem rest";
    EXPECT_TRUE(ReadQueue().empty()) << "stems were queued before the second pass";

    // The six-stem pass starts and finishes.
    FepperQueuedSixStem = 0x7FFFFFFF;
    // The state of a started six-stem job: the start bit is taken away and the running bit set, as
    // the real start would leave it.
    song.fepperBits = (song.fepperBits & ~kFepperStartSixStem) | kFepperSixStemRunning;
    SetFolder(FepperSixStemFolder, six);
    // These values make the sum tell which stems went in: adding guitar and piano by mistake would
    // give 1330 instead of 1321 in the first sample.
    WriteStem(six, u"other.wav", {1000, -30000});
    WriteStem(six, u"vocals.wav", {1, -1});
    WriteStem(six, u"drums.wav", {20, -20});
    WriteStem(six, u"bass.wav", {300, -3000});
    WriteStem(six, u"guitar.wav", {4, 4});
    WriteStem(six, u"piano.wav", {5, 5});
    JobDone();
    ASSERT_TRUE(FepperCollectStems());
    // The first sample is 1000 + 1 + 20 + 300 = 1321; the second would be -33021 and is held at
    // -32768. The result replaces the {9, 9} the first pass left in the four-stem folder.
    EXPECT_EQ(ReadStem(four, u"other.wav"), (std::vector<int16_t>{1321, -32768}))
        << "the four-stem other is not the six-stem rest plus vocals, drums and bass";
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    std::vector<std::u16string> cuts;
    for (const FepperQueueEntry& job : jobs) cuts.emplace_back(job.cutName);
    // Vocals, drums and bass appear once although both models made them; guitar and piano follow
    // the four-stem names.
    EXPECT_EQ(cuts, (std::vector<std::u16string>{u"Song_vocals.wav", u"Song_drums.wav", u"Song_bass.wav",
                                                 u"Song_other.wav", u"Song_guitar.wav", u"Song_piano.wav"}));
    ASSERT_EQ(jobs.size(), 6u);
    EXPECT_EQ(jobs[3].jobParams[3], 30) << "the rest of a guitar and piano separation is not marked";
    EXPECT_EQ(jobs[4].flags, 2 * 16 + kFepperJobStem) << "the guitar's kind is wrong";
    EXPECT_EQ(FepperFourStemFolder[0], 0) << "the stem folders were not let go";
}

// Joins the two harder cases: every section goes through the four-stem model before the six-stem
// model starts, so each section's four-stem rest has to be kept and put back as input when its
// turn comes.
TEST_F(FepperStemCollection, BothModelsOnTwoSectionsTakeTheFourStemRestSectionBySection) {
    FepListEntry& song = FepListEntries[0];
    song.duration = 20.0f * 60.0f;
    song.fepperBits = kFepperWantFourStem | kFepperWantSixStem | kFepperStartSixStem | kFepperInSections |
                      kFepperFourStemRunning | kFepperVoice | kFepperDrums | kFepperBass | kFepperOther |
                      kFepperGuitar | kFepperPiano;
    ASSERT_EQ(FepperEntrySectionCount(0), 2) << "the fixture's source is not cut in two sections";
    const std::u16string sections = WavesFolder(u"__sections__");
    const std::u16string six = WavesFolder(u"htdemucs_6s/other");
    SetFolder(FepperSeparationInput, sections + u"/section.wav");
    SetFolder(FepperFourStemFolder, four);
    WriteStem(sections, u"section.wav", {0, 0});
    WriteStem(sections, u"section.wav.1.wav", {1, 1});
    const char16_t* fourNames[] = {u"vocals", u"drums", u"bass", u"other"};
    const char16_t* sixNames[] = {u"vocals", u"drums", u"bass", u"other", u"guitar", u"piano"};

    // The four-stem model on both sections, then the six-stem model on each section's four-stem rest.
    for (int16_t k = 0; k < 2; ++k) {
        // The stems of a section share one value, 100 or 101, since only the section has to be
        // told apart here.
        for (const char16_t* name : fourNames) WriteStem(four, std::u16string(name) + u".wav", {int16_t(100 + k), 0});
        JobDone();
        ASSERT_TRUE(FepperCollectStems());
        FepperQueuedFourStem = 0x7FFFFFFF;
        song.fepperBits = (song.fepperBits & ~kFepperStartFourStem) | kFepperFourStemRunning;
    }
    // The loop marks a running four-stem job after each round, also after the last one, which no
    // further four-stem pass follows; that mark is taken back here.
    song.fepperBits &= ~kFepperFourStemRunning;
    ASSERT_EQ(FepperQueuedSixStem, kSongId) << "the six-stem pass was not queued after the four-stem sections";
    // The file last written under this name was section 1's {101, 0}, so finding {100, 0} proves
    // that section 0's rest was brought back.
    EXPECT_EQ(ReadStem(four, u"other.wav"), (std::vector<int16_t>{100, 0}))
        << "the six-stem pass does not start on the first section's four-stem rest";
    SetFolder(FepperSixStemFolder, six);
    for (int16_t k = 0; k < 2; ++k) {
        FepperQueuedSixStem = 0x7FFFFFFF;
        song.fepperBits = (song.fepperBits & ~kFepperStartSixStem) | kFepperSixStemRunning;
        for (const char16_t* name : sixNames) WriteStem(six, std::u16string(name) + u".wav", {int16_t(10 + k), 1});
        JobDone();
        ASSERT_TRUE(FepperCollectStems());
        if (k == 0) {
            EXPECT_EQ(FepperQueuedSixStem, kSongId) << "the second six-stem section was not queued";
            EXPECT_EQ(ReadStem(four, u"other.wav"), (std::vector<int16_t>{101, 0}))
                << "the second six-stem section does not run on that section's four-stem rest";
        }
    }
    // The vocals still hold the four-stem values 100 and 101, so the six-stem vocals of 10 and 11
    // did not replace them.
    EXPECT_EQ(ReadStem(four, u"vocals.wav"), (std::vector<int16_t>{100, 0, 101, 0}));
    EXPECT_EQ(ReadStem(six, u"guitar.wav"), (std::vector<int16_t>{10, 1, 11, 1}));
    // Four equal stems are added: 4 * 10 = 40 and 4 * 11 = 44 on the left, 4 * 1 = 4 on the right.
    // The four-stem rest of 100 and 101 takes no part in it.
    EXPECT_EQ(ReadStem(four, u"other.wav"), (std::vector<int16_t>{40, 4, 44, 4}))
        << "the final rest is not the six-stem other plus its vocals, drums and bass";
    EXPECT_EQ(ReadQueue().size(), 6u) << "not one job per stem of both models";
}

// The stems of a stems-only Fep named "Song" waiting in the four-stem folder.
class FepperStemsOnly : public FepperStemCollection {
protected:
    // Placing the stems removes the Fep; the next batch lists it again.
    void Wait(std::initializer_list<const char16_t*> names) {
        // Without an entry 0 the next line would have nothing to write to, and ListSong works only
        // on an empty list, hence the check.
        if (FepListCount == 0) ListSong();
        // Only vocals and drums are asked for, whatever files the test lets wait; bass and other
        // are there to show what happens to unwanted stems.
        FepListEntries[0].fepperBits = kFepperWantFourStem | kFepperStemsOnly | kFepperVoice | kFepperDrums;
        int32_t n = 0;
        for (const char16_t* name : names) {
            WriteStem(four, name, {7, 7});
            SetFolder(FepperStemList[n++], four + u"/" + name);
        }
        FepperStemsOnlyFep = kSongId;
        FepperStemsOnlyCount = n;
    }
    static std::u16string Stems(const char16_t* name) {
        char16_t path[1024] = {};
        GetStemsPath(path, name);
        return path;
    }
};

TEST_F(FepperStemsOnly, WantedStemsMoveIntoTheStemsFolderAndItIsShownOncePerBatch) {
    Wait({u"vocals.wav", u"drums.wav", u"bass.wav"});
    FepperPlaceStemsOnly();
    EXPECT_EQ(ReadStem(Stems(u"Song"), u"Song_vocals.wav"), (std::vector<int16_t>{7, 7}));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Stems(u"Song/Song_drums.wav"))));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Stems(u"Song/Song_bass.wav"))))
        << "a stem that was not asked for was placed";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(four + u"/vocals.wav")))
        << "a placed stem was left in FepWaves";
    // The entry's source rate and depth were never set in this test, so there is nothing to
    // convert to and the files are moved as they are.
    EXPECT_TRUE(conversions.empty()) << "a source of unknown format was converted";
    EXPECT_EQ(shownFolders, (std::vector<std::u16string>{Stems(u"Song")}));
    EXPECT_EQ(FepListCount, 0u) << "the Fep was not removed";
    EXPECT_EQ(FepperStemsOnlyCount, 0);

    // A second Fep of the same batch: FepperStemsFolderOpened is left as the first placing set it,
    // so the folder count must stay at 1.
    Wait({u"vocals.wav"});
    FepperPlaceStemsOnly();
    EXPECT_EQ(shownFolders.size(), 1u) << "the Stems folder was shown twice in one batch";
}

// The hook's answer decides the road: 1 means Traktor has its file and is told so, while -1 and 0
// both send the stems to the Stems folder without a word to Traktor.
TEST_F(FepperStemsOnly, TraktorGetsItsFourStemsBackAsOneFileOrInTheStemsFolderWhenThatFails) {
    const struct {
        const char* name;
        int32_t answer;
        bool handedBack;
    } cases[] = {
        {"written for Traktor", 1, true},
        {"the stem file could not be written", -1, false},
        {"not a Fep from Traktor", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        traktorAnswer = c.answer;
        // SetUp runs once for the whole table, so each case clears the records itself.
        traktorStems.clear();
        traktorDone.clear();
        // Stems placed by one case would otherwise make the check on Song_vocals.wav wrong in
        // another.
        std::filesystem::remove_all(std::filesystem::path(Stems(nullptr)));
        Wait({u"vocals.wav", u"drums.wav", u"bass.wav", u"other.wav"});
        FepperPlaceStemsOnly();
        // All four are offered in this fixed order, although the entry asks for vocals and drums
        // only.
        EXPECT_EQ(traktorStems, (std::vector<std::u16string>{four + u"/vocals.wav", four + u"/drums.wav",
                                                             four + u"/bass.wav", four + u"/other.wav"}))
            << "Traktor was not offered the four stems";
        EXPECT_EQ(traktorDone.size(), c.handedBack ? 1u : 0u) << "Traktor was told wrongly that its stems are done";
        // Holds on both roads: handed to Traktor or moved to the Stems folder, the separated file
        // does not stay behind.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(four + u"/drums.wav")), false)
            << "a stem stayed in FepWaves";
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(Stems(u"Song/Song_vocals.wav"))), !c.handedBack)
            << "the Stems folder got the wrong stems";
        EXPECT_EQ(FepListCount, 0u) << "the Fep was not removed";
    }
}

// Depth alone (44100 Hz, 32 bits) and rate alone (48000 Hz, 16 bits) must each be enough to
// convert. Both 24 and 32 bits lead to 32-bit float samples, 8 bits to unsigned ones.
TEST_F(FepperStemsOnly, AStemOfAnotherRateOrDepthIsConvertedLikeItsSource) {
    const struct {
        uint32_t rate;
        uint32_t bits;
        const char16_t* codec;
        const char16_t* sampleFormat;
    } cases[] = {
        {48000, 24, u"pcm_f32le", u"flt"},
        {44100, 32, u"pcm_f32le", u"flt"},
        {22050, 8, u"pcm_u8", u"u8"},
        {48000, 16, u"pcm_s16le", u"s16"},
    };
    for (const auto& c : cases) {
        conversions.clear();
        Wait({u"vocals.wav"});
        // Set after Wait, because Wait lists the Fep anew once the previous case has removed it,
        // and values written earlier would be lost.
        FepListEntries[0].sourceSampleRate = static_cast<int32_t>(c.rate);
        FepListEntries[0].sourceBitsPerSample = static_cast<int16_t>(c.bits);
        FepperPlaceStemsOnly();
        // An assertion rather than an expectation, since the checks below read conversions[0].
        ASSERT_EQ(conversions.size(), 1u) << c.rate << " Hz " << c.bits << " bits: not converted";
        EXPECT_EQ(conversions[0].codec, c.codec) << c.rate << " Hz " << c.bits << " bits";
        EXPECT_EQ(conversions[0].sampleFormat, c.sampleFormat) << c.rate << " Hz " << c.bits << " bits";
        EXPECT_EQ(conversions[0].rate, c.rate);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Stems(u"Song/Song_vocals.wav"))))
            << "the converted stem did not reach the Stems folder";
    }
}

// The folder in the way is not empty, so neither renaming a file over it nor a plain remove can
// clear the place. The stem must then stay where it is, with one message to the user.
TEST_F(FepperStemsOnly, ADestinationThatCannotBeReplacedKeepsTheStem) {
    // A folder in the destination's place cannot be replaced by the stem.
    std::filesystem::create_directories(std::filesystem::path(Stems(u"Song/Song_vocals.wav/inside")));
    Wait({u"vocals.wav"});
    FepperPlaceStemsOnly();
    ASSERT_EQ(ShownMessageCount(), 1u) << "the user was not told the stem could not be updated";
    EXPECT_EQ(LastShownMessage(),
              u"The vocals stem file cannot be updated.\n\nPlease check it is not open in another app.");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(four + u"/vocals.wav")))
        << "the stem was deleted although it could not be placed";
    // What blocked the place must survive too; clearing it away to make room would be a loss of
    // the user's files.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(Stems(u"Song/Song_vocals.wav/inside"))));
}

TEST_F(FepperStemsOnly, AFepNameCannotLeadOutOfTheStemsFolder) {
    // SetUp has already listed the Fep, so Wait does not list it again and this name stays.
    WideCopy(FepListEntries[0].name, kFepNameCapacity, u"../../Escape");
    Wait({u"vocals.wav"});
    FepperPlaceStemsOnly();
    // Each of the six characters in "../../" turns into an underscore, giving "______Escape", and
    // the same cleaned name serves for the folder and for the file in it.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Stems(u"______Escape/______Escape_vocals.wav"))))
        << "the Fep's name was not made safe";
    std::error_code error;
    // Unchanged, the name would lead two levels above the Stems folder. The error code keeps a
    // path that cannot be looked up from throwing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Stems(u"../../Escape")), error));
}
