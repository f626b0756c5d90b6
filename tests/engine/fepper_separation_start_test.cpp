// Starting a stem pre-separation: the separation program's command line by machine and device, a start
// the scripting side refuses (the user is told, the Fep goes; here no separation program is beside the
// test program), a start for a Fep that is not listed, and a cancel. A start the scripting side takes
// runs the stand-in program of fepper_stems_end_to_end_test.cpp. The FepList is the real one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/fepper/fepper_idle.h"
#include "fepper_fixture.h"
#include "platform/folders.h"
#include "support/shown_messages.h"

namespace {

using Args = std::vector<std::u16string>;

std::u16string Folder(void (*getter)(char16_t*, const char16_t*), const char16_t* name) {
    char16_t path[1024] = {};
    getter(path, name);
    return path;
}

class FepperSeparationStart : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
    }
    void TearDown() override {
        FepperFourStemFolder[0] = 0;
        FepperSixStemFolder[0] = 0;
        FepperFixture::TearDown();
    }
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

TEST_F(FepperSeparationStart, ARefusedStartRemovesTheFepAndAnUnlistedFepStartsNothing) {
    // Refused: the queued start and an old done mark are cleared, the user is told, the Fep goes, the
    // folder is cleared.
    FepperSeparationJob = 0;
    const int32_t index = AddFep(u"My Song");
    const uint32_t fepId = FepListEntries[index].fepId;
    FepListEntries[index].fepperBits = kFepperStartSixStem | kFepperWantSixStem;
    FepperQueuedSixStem = fepId;
    FepperSeparationDone.store(true);
    std::copy_n(u"/old", 5, FepperSixStemFolder);
    ClearShownMessages();
    EXPECT_FALSE(FepperStartSeparation(u"/waves/My Song.wav", fepId, 6));
    EXPECT_EQ(FepperSeparationJob, 0);
    EXPECT_EQ(FepperSeparationFep, 0x7FFFFFFFu);
    EXPECT_EQ(FepperQueuedSixStem, 0x7FFFFFFFu) << "the queued start was not cleared";
    EXPECT_FALSE(FepperSeparationDone.load()) << "an old done mark survived the start";
    EXPECT_EQ(FepperSixStemFolder[0], 0) << "a refused job kept an output folder";
    EXPECT_EQ(FepListCount, 0u) << "the Fep of a refused job was not removed";
    EXPECT_EQ(LastShownMessage(), std::u16string(kFepperSeparationFailed)) << "the user was not told";

    // A Fep that is not listed starts nothing and loses nothing.
    AddFep(u"Other");
    ClearShownMessages();
    EXPECT_FALSE(FepperStartSeparation(u"/waves/My Song.wav", 0x12345, 4));
    EXPECT_EQ(FepListCount, 1u);
    EXPECT_TRUE(LastShownMessage().empty()) << "an unlisted Fep told the user something";

    FepperCancelSeparation();
    EXPECT_TRUE(FepperSeparationCancelled.load());
    FepperSeparationCancelled.store(false);
}
