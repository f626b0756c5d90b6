// Four stems end to end: a Fep asked for four stems starts a stand-in for the separation program (a
// "python3.9" beside the test's programs that runs the stand-in script) through the scripting side with
// the real argument list; the stand-in reports 50 % and writes the four
// stem files where the model writes them; Korvo's poll collects them, queues one job and one FepCut per
// stem, real Fepper processes fep them, and the finished stems are merged back into one Fep whose track
// holds their notes. Failures: a program that fails is reported once the idle pump sees it and its Fep
// is removed; a cancelled one ends without a message. Every wait is bounded.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdlib>
#include <fstream>

#include "document/tracks/track_table.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "app/fepper/fepper_idle.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepper/fepper_processes.h"
#include "app/fepper/fepper_stem_collection.h"
#include "engine/fepper_fixture.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/task.h"
#include "scripting/host/python_host.h"
#include "scripting/python_library_calls.h"
#include "support/shown_messages.h"

namespace {

// The stand-in: the program's arguments as the model takes them ("-n" model, "-o" output folder, the
// input last); it says 50 %, writes a tone per stem into output/model/<input title>/ and ends with the
// exit status it was made with, or waits to be stopped.
constexpr const char* kStandIn = R"(import math, os, struct, sys, time, wave
args = sys.argv[1:]
model = args[args.index("-n") + 1]
out = args[args.index("-o") + 1]
title = os.path.splitext(os.path.basename(args[-1]))[0]
print("separating: 50%", flush=True)
if MODE == "wait":
    time.sleep(60)
folder = os.path.join(out, model, title)
os.makedirs(folder, exist_ok=True)
for stem, freq in (("vocals", 440.0), ("drums", 110.0), ("bass", 82.4), ("other", 660.0)):
    with wave.open(os.path.join(folder, stem + ".wav"), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        frames = bytearray()
        for i in range(44100):
            v = int(12000 * math.sin(2 * math.pi * freq * i / 44100))
            frames += struct.pack("<hh", v, v)
        w.writeframes(bytes(frames))
sys.exit(STATUS)
)";

std::string standInPath;

// The separation program beside the programs: runs the stand-in with the program's own arguments.
void WriteSeparationProgram(const std::string& programs) {
    const std::filesystem::path program = std::filesystem::path(programs) / "python3.9";
    std::ofstream(program) << "#!/bin/sh\nexec /usr/bin/python3 \"" << standInPath << "\" \"$@\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace

class FepperStemsEndToEnd : public FepperFixture {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no display for the scripting side";
        }
        FepperFixture::SetUp();
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        WideCopy(savedAppFolder, kFolderPathCapacity, AppFolderPath);
        programs = FreshTestFolder("programs");
        std::filesystem::create_symlink(KORVO_FEPPER_PATH, programs + "/Fepper");
        WideCopy(AppFolderPath, kFolderPathCapacity, Utf8ToWide(programs + "/").c_str());
        media = FreshTestFolder("stems-e2e");
        // Boxes are answered at once instead of waiting in the test display.
        SetAlertAnswerProvider([](const char16_t*, const char16_t*, int32_t) { return int32_t{kAlertOk}; });
        ClearShownMessages();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        if (FepperSeparationJob != 0) FepperCancelSeparation();
        WideCopy(AppFolderPath, kFolderPathCapacity, savedAppFolder);
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        CurrentFep = -1;
        FepperFixture::TearDown();
    }

    void WriteStandIn(const char* mode, int32_t status) {
        standInPath = media + "/separate.py";
        std::ofstream out(standInPath);
        out << "MODE = \"" << mode << "\"\nSTATUS = " << status << "\n" << kStandIn;
        WriteSeparationProgram(programs);
    }

    // A Fep "Song" of a short tone, asked for the four stems; its id.
    uint32_t FourStemFep() {
        const std::string source = media + "/Song.wav";
        WriteToneWave(source, 1.0);
        const int32_t index = AddFep(u"Song");
        FepListEntry& entry = FepListEntries[index];
        WideCopy(entry.documentPath, kFepPathCapacity, Utf8ToWide(media + "/Song.fep").c_str());
        WideCopy(entry.sourcePath, kFepPathCapacity, Utf8ToWide(source).c_str());
        entry.fepperState = kFepperStateWaiting;
        entry.fepperBits = kFepperWantFourStem | kFepperStartFourStem | kFepperVoice | kFepperDrums | kFepperBass |
                           kFepperOther;
        return entry.fepId;
    }

    // Lets the scripting side's threads run while waiting, until done() or the time is up.
    template <typename Done>
    static bool WaitFor(Done done, uint32_t milliseconds) {
        const uint32_t start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > milliseconds) return false;
            Py_BEGIN_ALLOW_THREADS SleepMs(50);
            Py_END_ALLOW_THREADS
        }
        return true;
    }

    std::string programs;
    std::string media;
    char16_t savedAppFolder[kFolderPathCapacity] = {};
};

TEST_F(FepperStemsEndToEnd, FourStemsAreSeparatedFeppedAsFepCutsAndMergedIntoOneFep) {
    WriteStandIn("run", 0);
    const uint32_t fepId = FourStemFep();
    ASSERT_TRUE(FepperStartSeparation(Utf8ToWide(media + "/Song.wav").c_str(), fepId, 4))
        << "the stand-in did not start: " << WideToUtf8(LastShownMessage().c_str());
    // The job is the Fep's, the model's output folder is set and the option word says the job runs.
    const int32_t job = FepperSeparationJob;
    EXPECT_NE(job, 0);
    EXPECT_EQ(FepperSeparationFep, fepId);
    char16_t model[kFolderPathCapacity] = {};
    GetFepWavesPath(model, u"htdemucs");
    EXPECT_EQ(std::u16string(FepperFourStemFolder), std::u16string(model) + u"/Song");
    EXPECT_EQ(FepListEntries[0].fepperBits & (kFepperStartFourStem | kFepperFourStemRunning), kFepperFourStemRunning)
        << "the option word does not say that the four-stem job runs";
    // A second request while the job runs starts nothing.
    EXPECT_TRUE(FepperStartSeparation(u"/waves/Other.wav", fepId, 6));
    EXPECT_EQ(FepperSeparationJob, job) << "a second job was started while one runs";
    ASSERT_TRUE(WaitFor([] { return FepperSeparationDone.load(); }, 30000)) << "the separation never ended";
    EXPECT_FALSE(FepperSeparationFailed.load()) << "a good separation was reported failed";
    EXPECT_EQ(FepperSeparationProgress.load(), 50) << "the program's progress did not come through";

    FepperResumeQueue();
    const bool merged = WaitFor(
        [] {
            FepperPollTime = (GetTime100ths() - 200) & 0x7FFFFFFF;
            FepperPollQueue();
            return FepperMergeRequest != 0x7FFFFFFFu;
        },
        180000);
    ASSERT_EQ(FepListCount, 1u) << "the Fep left the list";
    const FepListEntry& entry = FepListEntries[0];
    ASSERT_TRUE(merged) << "the stems were not all fepped within three minutes";
    EXPECT_EQ(entry.cutCount, 4) << "not one FepCut per stem";
    ASSERT_TRUE(FepperMergeFinished()) << "the stems were not merged: " << WideToUtf8(LastShownMessage().c_str());
    ASSERT_GE(entry.track, 0);
    EXPECT_GT(DLTracks[entry.track].noteLists[0].count, 0u) << "the merged Fep holds no notes";
    for (int32_t cut = 0; cut < entry.cutCount; ++cut) {
        char16_t path[kFepperFilePathUnits];
        if (FepperFepFilePath(0, cut, path)) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(std::u16string(path))))
                << "a merged stem's project file was left";
        }
    }
    const uint32_t waitStart = GetTickCount();
    while (FepperHelperCount() > 0 && GetTickCount() - waitStart < 20000u) SleepMs(100);
    EXPECT_EQ(FepperHelperCount(), 0) << "a Fepper process did not end";
}

TEST_F(FepperStemsEndToEnd, AFailedSeparationIsReportedAndItsFepRemovedButACancelledOneIsNot) {
    const struct {
        const char* name;
        const char* mode;
        int32_t status;
        bool cancel;
        bool told;  // the user is told and the Fep removed; a cancel's caller removes what it cancels
    } cases[] = {
        {"the program fails", "run", 3, false, true},
        {"the user cancels", "wait", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStandIn(c.mode, c.status);
        const uint32_t fepId = FourStemFep();
        ASSERT_TRUE(FepperStartSeparation(Utf8ToWide(media + "/Song.wav").c_str(), fepId, 4));
        if (c.cancel) {
            ASSERT_TRUE(WaitFor([] { return FepperSeparationProgress.load() == 50; }, 30000));
            FepperCancelSeparation();
        }
        ASSERT_TRUE(WaitFor([] { return FepperSeparationDone.load(); }, 30000)) << "the separation never ended";
        EXPECT_TRUE(FepperSeparationFailed.load()) << "the end was not reported as a failure";
        ClearShownMessages();
        FepperIdle();
        EXPECT_EQ(FepListCount, c.told ? 0u : 1u) << "the Fep was removed or kept wrongly";
        EXPECT_EQ(ShownMessageCount(), c.told ? 1u : 0u) << "the user was told wrongly";
        EXPECT_EQ(FepperSeparationJob, 0) << "the ended job was not forgotten";
        FepListReset();
    }
}

TEST_F(FepperStemsEndToEnd, AProgramThatCannotStartIsReportedAndItsFepRemoved) {
    const uint32_t fepId = FourStemFep();
    std::filesystem::remove(std::filesystem::path(programs) / "python3.9");  // no such program
    EXPECT_FALSE(FepperStartSeparation(Utf8ToWide(media + "/Song.wav").c_str(), fepId, 4));
    EXPECT_EQ(LastShownMessage(), std::u16string(kFepperSeparationFailed)) << "the user was not told";
    EXPECT_EQ(FepListCount, 0u) << "the Fep of a program that cannot start stayed";
}
