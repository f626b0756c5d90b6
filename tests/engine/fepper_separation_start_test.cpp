// Starting a stem pre-separation: the separation program's command line by machine and device, a start
// while a job runs, a start the scripting side refuses (the user is told, the Fep goes) and one it takes
// (the job's Fep, its output folder and the Fep's option word), and a cancel. The scripting side and the
// FepList are reached through a recording stand-in of the hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fepper/fepper_idle.h"
#include "fepper_fixture.h"
#include "platform/folders.h"
#include "support/scoped_hook.h"

namespace {

using Args = std::vector<std::u16string>;

// What the stand-in was asked and what it answers.
struct SeparationStandIn {
    int32_t job = 0;             // the start's answer
    Args started;                // the argument list of the last start
    int32_t starts = 0;
    int32_t cancels = 0;
    uint32_t word = 0;           // the listed Fep's option word
    uint32_t listedId = 0;       // the one listed Fep
    std::vector<uint32_t> removed;
};
SeparationStandIn standIn;

FepperSeparationHooks StandInHooks() {
    FepperSeparationHooks hooks{};
    hooks.start = [](const Args& arguments) {
        ++standIn.starts;
        standIn.started = arguments;
        return standIn.job;
    };
    hooks.cancel = [] { ++standIn.cancels; };
    hooks.optionWord = [](uint32_t id, uint32_t* word) {
        if (id != standIn.listedId) return false;
        *word = standIn.word;
        return true;
    };
    hooks.setOptionWord = [](uint32_t id, uint32_t word) {
        if (id == standIn.listedId) standIn.word = word;
    };
    hooks.removeFep = [](uint32_t id) { standIn.removed.push_back(id); };
    return hooks;
}

std::u16string Folder(void (*getter)(char16_t*, const char16_t*), const char16_t* name) {
    char16_t path[1024] = {};
    getter(path, name);
    return path;
}

class FepperSeparationStart : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        standIn = SeparationStandIn{};
        standIn.listedId = 41;
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
    }
    void TearDown() override {
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
        FepperFixture::TearDown();
    }
    ScopedHook<FepperSeparationHooks> hooks{SetFepperSeparationHooks, StandInHooks()};
};

}  // namespace

TEST_F(FepperSeparationStart, TheCommandLineFollowsTheMachineAndTheDevice) {
    const std::u16string python = Folder(GetAppFolderPath, u"python3.9");
    const std::u16string models = Folder(GetResourcePath, u"Python/models");
    const std::u16string waves = Folder(GetFepWavesPath, nullptr);
    const struct {
        const char* what;
        int32_t logical;
        bool gpu;
        int32_t stems;
        Args expected;
    } cases[] = {
        {"8 processors, no GPU", 8, false, 4,
         {python, u"-m", u"demucs.separate", u"-d", u"cpu", u"--jobs", u"4", u"--repo", models, u"-n", u"htdemucs",
          u"--shifts", u"0", u"-o", waves, u"/in/Song.wav"}},
        {"3 processors: no job count", 3, false, 6,
         {python, u"-m", u"demucs.separate", u"-d", u"cpu", u"--repo", models, u"-n", u"htdemucs_6s", u"--shifts",
          u"0", u"-o", waves, u"/in/Song.wav"}},
        {"the GPU: never a job count", 8, true, 4,
         {python, u"-m", u"demucs.separate", u"-d", u"mps", u"--repo", models, u"-n", u"htdemucs", u"--shifts", u"0",
          u"-o", waves, u"/in/Song.wav"}},
        {"5 processors give 3 jobs", 5, false, 4,
         {python, u"-m", u"demucs.separate", u"-d", u"cpu", u"--jobs", u"3", u"--repo", models, u"-n", u"htdemucs",
          u"--shifts", u"0", u"-o", waves, u"/in/Song.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetMachine(c.logical, c.logical, 3000, 16384);
        EXPECT_EQ(FepperDemucsArguments(u"/in/Song.wav", c.gpu, c.stems), c.expected);
    }
}

TEST_F(FepperSeparationStart, ATakenStartRunsTheJobAndARefusedOneRemovesTheFep) {
    // Taken: the job's Fep, its output folder, the option word from queued to running.
    standIn.job = 12;
    standIn.word = kFepperStartFourStem | kFepperWantFourStem;
    FepperQueuedFourStem = 41;
    FepperSeparationDone.store(true);
    ASSERT_TRUE(FepperStartSeparation(u"/waves/My Song.wav", 41, 4));
    EXPECT_EQ(FepperSeparationJob, 12);
    EXPECT_EQ(FepperSeparationFep, 41u);
    EXPECT_EQ(FepperQueuedFourStem, 0x7FFFFFFFu) << "the queued start was not cleared";
    EXPECT_FALSE(FepperSeparationDone.load()) << "an old done mark survived the start";
    EXPECT_EQ(std::u16string(FepperFourStemFolder), Folder(GetFepWavesPath, u"htdemucs") + u"/My Song");
    EXPECT_EQ(standIn.word, kFepperFourStemRunning | kFepperWantFourStem)
        << "the option word does not say that the four-stem job runs";
    ASSERT_FALSE(standIn.started.empty());
    EXPECT_EQ(standIn.started.back(), u"/waves/My Song.wav") << "the program was not given the input";

    // A second request while the job runs starts nothing.
    EXPECT_TRUE(FepperStartSeparation(u"/waves/Other.wav", 41, 6));
    EXPECT_EQ(standIn.starts, 1) << "a second job was started while one runs";

    // Refused: the user is told, the Fep goes, the folder is cleared.
    FepperSeparationJob = 0;
    standIn.job = 0;
    std::copy_n(u"/old", 5, FepperSixStemFolder);
    ClearShownMessages();
    EXPECT_FALSE(FepperStartSeparation(u"/waves/My Song.wav", 41, 6));
    EXPECT_EQ(FepperSeparationFep, 0x7FFFFFFFu);
    EXPECT_EQ(FepperSixStemFolder[0], 0) << "a refused job kept an output folder";
    EXPECT_EQ(standIn.removed, std::vector<uint32_t>{41}) << "the Fep of a refused job was not removed";
    EXPECT_EQ(LastShownMessage(), std::u16string(kFepperSeparationFailed)) << "the user was not told";

    // A Fep that is not listed starts nothing and loses nothing.
    standIn.removed.clear();
    EXPECT_FALSE(FepperStartSeparation(u"/waves/My Song.wav", 99, 4));
    EXPECT_TRUE(standIn.removed.empty());
    EXPECT_EQ(standIn.starts, 2);

    FepperCancelSeparation();
    EXPECT_TRUE(FepperSeparationCancelled.load());
    EXPECT_EQ(standIn.cancels, 1) << "the scripting side was not asked to cancel";
}
