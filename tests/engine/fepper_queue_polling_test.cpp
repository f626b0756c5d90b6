// Polling the Fepper queue, over queue files written by hand: progress copied into the Fep, a finished
// job finishing its Fep (headers, untouched copy, open request), the stem jobs of FepCuts one poll at a
// time up to the merge request, a Fep whose job is lost, the once-a-second rule; and around it the
// combined progress of a sectioned pre-separation, the project paths of FepCuts whose names would leave
// the Fep's folder, the muted video copy that must be in place before its source goes, taking a Fep's
// jobs out of the queue, the reset and cancel commands, the process targets and the idle pump's opening
// of finished Feps.
#include <algorithm>
#include <filesystem>

#include "document/feps/fep_cuts.h"
#include "document/tracks/track_table.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_estimate.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "app/fepper/fepper_finish.h"
#include "app/fepper/fepper_idle.h"
#include "engine/fepper/fepper_processes.h"
#include "engine/fepper/fepper_queue_removal.h"
#include "engine/fepper_fixture.h"
#include "platform/clocks.h"
#include "platform/locked_file.h"
#include "platform/task.h"
#include "storage/project_save.h"

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Makes the next FepperPollQueue due.
void MakePollDue() { FepperPollTime = (GetTime100ths() - 200) & 0x7FFFFFFF; }

// Goes round the once-a-second rule by moving the last poll time 200 ticks into the past before
// polling. The mask keeps that time within 31 bits when the subtraction passes below zero: a clock
// at 150 gives -50, which becomes 0x7FFFFFCE. Returns whether the queue was read.
bool PollNow() {
    MakePollDue();
    return FepperPollQueue();
}

}  // namespace

// Shared fixture for the suites below, which derive from it with empty bodies to get their own
// test names. It gives a test a fresh folder for project files and builders for queued Feps and
// for the job paths that tie queue entries to them.
class FepperPolling : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        folder = FreshTestFolder("queued-feps");
    }
    // SaveEmptyProject can leave a track behind when one of its assertions fails, so the tracks go
    // here too, before the base fixture is taken down.
    void TearDown() override {
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        FepperFixture::TearDown();
    }

    // A queued Fep whose project file is folder/name.fep, waiting (255) unless told, with FepCuts named
    // by cutNames; returns its index.
    int32_t QueuedFep(const char16_t* name, uint32_t word = 0, std::initializer_list<const char16_t*> cutNames = {},
                      uint8_t state = kFepperStateWaiting) {
        std::initializer_list<int32_t> none = {};
        // The Fep gets an empty cut list here; its cuts are filled in below so that their state
        // and owner are under the test's control.
        const int32_t index = AddFep(name, -1, none);
        FepListEntry& entry = FepListEntries[index];
        WideCopy(entry.documentPath, kFepPathCapacity, Utf8ToWide(FepPath(name)).c_str());
        entry.fepperState = state;
        entry.fepperBits = word;
        // Seconds, so 10 minutes; the sectioned test overrides it with 3600 for an hour.
        entry.duration = 600.0f;
        if (cutNames.size() > 0) {
            // The loop below writes at cutCount, so it relies on the count being 0 on entry: the
            // array has room for exactly cutNames.size() cuts. A cut's index is then its position
            // in cutNames, which is what JobPath takes.
            entry.cuts = static_cast<FepCutEntry*>(calloc(cutNames.size(), sizeof(FepCutEntry)));
            for (const char16_t* cutName : cutNames) {
                FepCutEntry& cut = entry.cuts[entry.cutCount];
                FepCutEntryInit(&cut, index);
                WideCopy(cut.name, kFepCutNameCapacity, cutName);
                // The cuts start waiting whatever state the Fep itself was given, so a later
                // change must come from the code under test.
                cut.separationState = kFepperStateWaiting;
                ++entry.cutCount;
            }
        }
        return index;
    }

    // JobPath must lead to the same folder, because the poll finds a job's Fep by its project
    // path. For u"Song" the result is folder/Song.fep, and the untouched copy is this path with
    // ".unedited" added.
    std::string FepPath(const char16_t* name) const { return folder + "/" + WideToUtf8(name) + ".fep"; }

    // The job path of a Fep or one of its cuts, as the poll builds it.
    static std::u16string JobPath(int32_t fep, int32_t cut) {
        // A cut of -1 means the Fep's own project file, 0 and up one of its cuts. A refused path
        // fails the test but does not stop it; the caller then gets an empty string, since a
        // refusal leaves a terminator in the first unit.
        char16_t path[kFepperFilePathUnits];
        EXPECT_TRUE(FepperFepFilePath(fep, cut, path)) << "no job path for the Fep";
        return path;
    }

    // A real (empty) project file at path.
    static void SaveEmptyProject(const std::string& path) {
        // The new track goes at the end of the track table and its index is handed to the save,
        // after which all tracks are removed. The ASSERT lines leave only this helper, not the
        // calling test, so a test that needs the file carries on without it after a failure.
        const int32_t track = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                         kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        ASSERT_GE(track, 0);
        ASSERT_EQ(DLSaveProject(Utf8ToWide(path).c_str(), -1, true, false, false, track, true, 0), 1);
        DLRemoveAllTracks(1, 0);
    }

    // Filled by SetUp, so it must not be used before that has run. It has no trailing slash.
    std::string folder;
};

// The Fep starts at 255 (waiting), so 37 can only have come from the queue entry.
TEST_F(FepperPolling, ProgressOfAJobIsCopiedIntoItsFep) {
    const int32_t fep = QueuedFep(u"Song");
    ASSERT_TRUE(WriteQueue({QueueJob(u"/music/Song.wav", JobPath(fep, -1), 37)}));
    EXPECT_TRUE(PollNow()) << "the queue was not read";
    EXPECT_EQ(FepListEntries[fep].fepperState, 37) << "the job's progress did not reach its Fep";
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 1u) << "a running job left the queue";
    EXPECT_EQ(jobs[0].state, 37);
    // This calls FepperPollQueue directly because PollNow would make the poll due again and hide
    // the refusal.
    EXPECT_FALSE(FepperPollQueue()) << "the queue was read twice within a second";
}

TEST_F(FepperPolling, AFinishedJobFinishesItsFep) {
    // A job can end in either of two states, and the Fep takes over the very one its job had. The
    // list is reset on each pass so that the Fep is built afresh.
    for (uint8_t finished : {kFepperJobDone, kFepperJobEnded}) {
        SCOPED_TRACE("job state " + std::to_string(finished));
        FepListReset();
        const int32_t fep = QueuedFep(u"Done");
        SaveEmptyProject(FepPath(u"Done"));
        // The unrelated job comes first, so code that took out the first entry instead of the
        // matching one would be caught below.
        ASSERT_TRUE(WriteQueue({QueueJob(u"/music/Other.wav", u"/feps/Other.fep", 20),
                                QueueJob(u"/music/Done.wav", JobPath(fep, -1), finished)}));
        // Cleared on both passes; otherwise the request left by the first pass would satisfy the
        // check in the second.
        FepperOpenRequest = -1;
        EXPECT_TRUE(PollNow());
        ASSERT_EQ(FepListCount, 1u);
        EXPECT_EQ(FepListEntries[fep].fepperState, finished) << "the Fep did not finish with its job";
        const std::vector<FepperQueueEntry> jobs = ReadQueue();
        ASSERT_EQ(jobs.size(), 1u) << "the finished job was not taken out of the queue";
        EXPECT_EQ(WideToUtf8(jobs[0].fepPath), "/feps/Other.fep") << "the wrong job was taken out";
        // The copy is made from the project file, which is why the test had to save a real one
        // beforehand.
        const std::string unedited = FepPath(u"Done") + ".unedited";
        EXPECT_TRUE(Exists(unedited)) << "no untouched copy was made";
        EXPECT_EQ(WideToUtf8(FepListEntries[fep].uneditedPath), unedited);
        EXPECT_EQ(FepperOpenRequest, fep) << "the finished Fep was not asked to open";
        // The second pass must make its own copy, so the one from the first must not be lying
        // there.
        std::filesystem::remove(unedited);
    }
}

TEST_F(FepperPolling, StemJobsReportThroughTheirFepCutsUntilTheMerge) {
    const int32_t fep = QueuedFep(u"Mix", kFepperWantFourStem | kFepperBass | kFepperDrums, {u"Bass", u"Drums"});
    // The stem flag tells which stem a cut holds; the names alone do not.
    FepListEntries[fep].cuts[0].flags = kFepCutStemBass;
    FepListEntries[fep].cuts[1].flags = kFepCutStemDrums;
    const std::u16string bass = JobPath(fep, 0);
    const std::u16string drums = JobPath(fep, 1);
    // The stem's file takes the name of its cut, not of the Fep: Bass.fep beside Mix.fep.
    EXPECT_EQ(WideToUtf8(bass.c_str()), folder + "/Bass.fep") << "a stem's project file is not beside its Fep's";
    // Both jobs already have news, one finished and one at 50, so the steps below can show how
    // much a single poll takes in.
    ASSERT_TRUE(WriteQueue({QueueJob(u"/stems/bass.wav", bass, kFepperJobDone, u"Bass"),
                            QueueJob(u"/stems/drums.wav", drums, 50, u"Drums")}));

    struct Step {
        const char* name;
        uint8_t bassState;
        uint8_t drumsState;
        size_t jobsLeft;
        bool fepFinished;
    };
    // A poll that finds a finished job handles that job and leaves the rest for the next one. That
    // is why the drums still read 255 after the first poll although their job already says 50, and
    // why one job is left after both polls.
    const Step steps[] = {
        {"first poll: the bass job finishes", kFepperJobDone, kFepperStateWaiting, 1, false},
        {"second poll: the drums report", kFepperJobDone, 50, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(PollNow());
        const FepListEntry& entry = FepListEntries[fep];
        EXPECT_EQ(entry.cuts[0].separationState, step.bassState) << "the bass FepCut's state is wrong";
        EXPECT_EQ(entry.cuts[1].separationState, step.drumsState) << "the drums FepCut's state is wrong";
        EXPECT_EQ(ReadQueue().size(), step.jobsLeft) << "the queue holds the wrong jobs";
        EXPECT_NE(entry.fepperState, kFepperStateFinished) << "the Fep finished before all its stems";
        // 0x7FFFFFFF is the value for no request; a real request holds a Fep's id.
        EXPECT_EQ(FepperMergeRequest, 0x7FFFFFFFu) << "a merge was asked for too early";
    }
    // Below 100 rules out the waiting state 255 as well as a finished one, so a combined value
    // must really have been written.
    EXPECT_LT(FepListEntries[fep].fepperState, 100) << "the stems' progress was not combined";
    // The bass is known to be done from its cut's state alone, its job being gone since the first
    // poll. Ending the drums therefore completes the set.
    ASSERT_TRUE(WriteQueue({QueueJob(u"/stems/drums.wav", drums, kFepperJobEnded, u"Drums")}));
    EXPECT_TRUE(PollNow());
    EXPECT_EQ(FepListEntries[fep].fepperState, kFepperStateFinished) << "the Fep did not finish with its last stem";
    // The merge request carries the fepId, unlike FepperOpenRequest, which is compared with a list
    // index in the tests here.
    EXPECT_EQ(FepperMergeRequest, FepListEntries[fep].fepId) << "the finished stems were not sent to the merge";
    EXPECT_TRUE(ReadQueue().empty());
}

TEST_F(FepperPolling, AFepThatLostItsJobIsDropped) {
    // The list becomes 0 finished, 1 lost, 2 awaiting separation, 3 current. Neither 1 nor 2 has a
    // job, and what keeps 2 is its option word, which says that work is still to come.
    AddFep(u"Finished before");
    QueuedFep(u"Lost");
    QueuedFep(u"Awaits separation", kFepperWantFourStem | kFepperStartFourStem);
    AddFep(u"Current");
    CurrentFep = 3;
    FepperSeparationJob = 1;  // a pre-separation runs, so the waiting Fep is not queued for one now
    ASSERT_TRUE(WriteQueue({}));
    EXPECT_TRUE(PollNow());
    ASSERT_EQ(FepListCount, 3u) << "the Fep without a job and without work to come was not dropped";
    EXPECT_EQ(WideToUtf8(FepListEntries[1].name), "Awaits separation") << "a Fep with work to come was dropped";
    // Dropping index 1 moves the later entries down by one, so the current index must go from 3 to
    // 2 to stay on the same Fep.
    EXPECT_EQ(CurrentFep, 2) << "the current Fep was not followed past the dropped one";
    EXPECT_EQ(WideToUtf8(FepListEntries[CurrentFep].name), "Current");
}

TEST_F(FepperPolling, NothingIsReadWhileEveryFepIsFinished) {
    AddFep(u"Finished");
    ASSERT_TRUE(WriteQueue({QueueJob(u"/a.wav", u"/a.fep", 40)}));
    // Holding the file open makes an attempted read slow. The return value alone could not tell a
    // poll that never tried from one that tried and failed, so the elapsed time is checked as
    // well.
    FILE* held = FepperQueueOpen(false);  // a poll that read the file now would wait out its tries
    ASSERT_NE(held, nullptr);
    // The difference of two unsigned tick counts stays right even if the counter wraps in between.
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(PollNow()) << "the queue was read although every Fep is finished";
    EXPECT_LT(GetTickCount() - start, 1000u) << "the poll tried to read the queue although every Fep is finished";
    CloseLockedFile(held);
}

TEST_F(FepperPolling, AFepWaitingForItsPreSeparationIsQueuedForIt) {
    const int32_t fep = QueuedFep(u"Whole mix", kFepperWantFourStem | kFepperStartFourStem);
    // The pre-separation reads this wave file, so its path must turn up as FepperSeparationInput
    // below.
    WideCopy(FepListEntries[fep].stemBasePath, kFepPathCapacity, u"/waves/Whole mix.wav");
    ASSERT_TRUE(WriteQueue({}));
    // A Fepper process still running (another test program's) holds the hand-off back; wait it out.
    const uint32_t start = GetTickCount();
    while (FepperHelperCount() > 0 && GetTickCount() - start < 30000u) SleepMs(100);
    EXPECT_TRUE(PollNow());
    // The hand-off names the Fep by id, which stays valid when other entries leave the list and
    // indexes shift.
    EXPECT_EQ(FepperQueuedFourStem, FepListEntries[fep].fepId) << "the Fep was not queued for its pre-separation";
    EXPECT_EQ(std::u16string(FepperSeparationInput), u"/waves/Whole mix.wav") << "the separation input is wrong";
    // The Fep has no job in the queue, yet it must not be dropped as lost, since its separation
    // comes first.
    EXPECT_EQ(FepListCount, 1u);
}

class FepperProgress : public FepperPolling {};

TEST_F(FepperProgress, ASectionedPreSeparationCountsFinishedSectionsAndHalfTheRunningModel) {
    // 60 minutes at 16 GB are pre-separated in 4 sections; the second (index 1) runs and its model
    // reports 50 %.
    const uint32_t word = kFepperWantFourStem | kFepperFourStemRunning | kFepperInSections | (1u << 24) | kFepperBass |
                          kFepperVoice;
    // The 1 shifted to bit 24 is the index of the running section, so section 0 is finished and
    // two more are to come.
    const int32_t fep = QueuedFep(u"Long", word, {u"Bass", u"Vocals"});
    FepListEntries[fep].duration = 3600.0f;
    FepperSeparationProgress.store(50);
    ASSERT_EQ(FepperEntrySectionCount(fep), 4);
    float parts[kFepperEstimateParts];
    // The estimate takes minutes where the entry's duration is in seconds: 60 here for 3600 there.
    // The parts array receives the time of the single steps.
    const float estimate = FepperEstimateTime(word, parts, 60.0f);
    const float setup = parts[kFepperPartFourStemSetup];
    const float model = parts[kFepperPartFourStemModel];
    // Each section costs one setup and a quarter of the model. One whole section is done, and the
    // running one has its setup and half its quarter behind it. With a setup of 10 and a model of
    // 400 that makes 110 + 10 + 50 = 170. The stems add nothing yet, though the estimate below the
    // line includes them.
    const float done = (4 * setup + model) * 1 / 4 + setup + model / 4 * 0.5f;
    FepperUpdateFepProgress(fep);
    // The state is a whole number, so rounding can move it by up to 0.5; the last hundredth leaves
    // room for float error.
    EXPECT_NEAR(FepListEntries[fep].fepperState, done * 100 / estimate, 0.51)
        << "the combined progress of a sectioned pre-separation is wrong";

    // Once the pre-separation is over, each stem counts by its FepCut's own state.
    FepListEntries[fep].fepperBits = kFepperWantFourStem | kFepperInSections | kFepperBass | kFepperVoice;
    FepListEntries[fep].cuts[0].flags = kFepCutStemBass;
    FepListEntries[fep].cuts[0].separationState = 100;
    FepListEntries[fep].cuts[1].flags = kFepCutStemVocals;
    FepListEntries[fep].cuts[1].separationState = 40;
    // This call overwrites parts, so the expected sum below uses the times for the new option
    // word.
    const float stems = FepperEstimateTime(FepListEntries[fep].fepperBits, parts, 60.0f);
    // The pre-separation counts in full, with its first part taken four times for the four
    // sections. The bass at 100 counts whole and the voice at 40 counts for 0.4 of its time.
    const float stemsDone = 4 * parts[0] + parts[1] + parts[kFepperPartBass] + parts[kFepperPartVoice] * 0.4f;
    FepperUpdateFepProgress(fep);
    // The expected progress is held at 99 at most, so combined progress stays short of 100 while a
    // stem is still running.
    EXPECT_NEAR(FepListEntries[fep].fepperState, std::min(99.0f, stemsDone * 100 / stems), 0.51)
        << "the stems' states were not weighed by their parts";
}

class FepperJobPaths : public FepperPolling {};

// Slashes and line breaks turn into underscores while dots stay, so "../../outside" becomes the
// harmless single name ".._.._outside". Names that are empty or just "." or ".." have nothing to
// replace and are refused instead.
TEST_F(FepperJobPaths, CutNamesStayInsideTheFepsFolder) {
    struct Row {
        const char16_t* cutName;
        bool made;
        const char* file;  // the file name inside the Fep's folder
    };
    const Row rows[] = {
        {u"Bass", true, "Bass.fep"},
        {u"../../outside", true, ".._.._outside.fep"},
        {u"a/b", true, "a_b.fep"},
        {u"line\nbreak", true, "line_break.fep"},
        {u"..", false, ""},
        {u".", false, ""},
        {u"", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Label(row.cutName));
        FepListReset();
        const int32_t fep = QueuedFep(u"Song", 0, {row.cutName});
        // Left uninitialised on purpose of the check below: on a refusal the function itself must
        // write the terminator.
        char16_t path[kFepperFilePathUnits];
        EXPECT_EQ(FepperFepFilePath(fep, 0, path), row.made) << "the name was accepted or refused wrongly";
        if (row.made) {
            EXPECT_EQ(WideToUtf8(path), folder + "/" + row.file) << "the project path left the Fep's folder";
        } else {
            EXPECT_EQ(path[0], 0) << "a refused name still gave a path";
        }
        // The replacement applies to the path alone; the name kept in the list, with its slashes
        // or line break, stays as it was.
        EXPECT_EQ(std::u16string(FepListEntries[fep].cuts[0].name), std::u16string(row.cutName))
            << "the stored FepCut name was changed";
    }
}

class FepperMutedVideo : public FepperPolling {};

// The finish step is called directly, without a queue. When the copy is in place the source is
// deleted and the entry changes from the full source path to the bare file name; when it is not,
// both must stay as they were, or the video would be lost.
TEST_F(FepperMutedVideo, TheVideoSourceGoesOnlyOnceItsCopyIsInTheFepsFolder) {
    char16_t fepsFolder[kFolderPathCapacity];
    GetFepsPath(fepsFolder, nullptr);
    const std::string feps = WideToUtf8(fepsFolder);
    // The copy needs an existing target folder; the call does no harm when the folder is already
    // there.
    std::filesystem::create_directories(feps);
    struct Row {
        const char* name;
        std::string fepName;
        bool copyThere;    // a file of the muted name is already in the Feps folder
        bool sourceGoes;
    };
    // In the last row 250 letters plus the 10 of ".muted.mp4" make 260, beyond the 255 that common
    // file systems allow for a name. The project name with ".fep" is 254 and still fits.
    const Row rows[] = {
        {"the copy is made", "Clip", false, true},
        {"an earlier copy is used", "Clip", true, true},
        {"the copy cannot be made (its name is too long)", std::string(250, 'v'), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FepListReset();
        ClearShownMessages();
        const std::u16string fepName = Utf8ToWide(row.fepName);
        const int32_t fep = QueuedFep(fepName.c_str());
        const std::string video = folder + "/take.muted.mp4";
        // Written again for each row, since the rows before it deleted the source.
        WriteRawFile(video, {0x11, 0x22});
        WideCopy(FepListEntries[fep].sourceCopyName, kFepPathCapacity, Utf8ToWide(video).c_str());
        const std::string copy = feps + "/" + row.fepName + ".muted.mp4";
        std::error_code ignored;
        // The error_code form does not throw, which matters for the row whose name is too long for
        // the file system.
        std::filesystem::remove(copy, ignored);
        if (row.copyThere) WriteRawFile(copy, {0x33});

        FepperFinishFep(fep);
        EXPECT_EQ(!Exists(video), row.sourceGoes) << "the video source was kept or deleted wrongly";
        if (row.sourceGoes) {
            EXPECT_TRUE(Exists(copy)) << "the muted copy is not in the Feps folder";
            EXPECT_EQ(WideToUtf8(FepListEntries[fep].sourceCopyName), row.fepName + ".muted.mp4")
                << "the Fep does not name its muted copy";
        } else {
            EXPECT_EQ(WideToUtf8(FepListEntries[fep].sourceCopyName), video)
                << "the Fep lost the path of a video that is still its only copy";
        }
        const std::vector<std::u16string> shown = ShownMessages();
        // Other messages may be shown too, for instance when the copy fails, so just this one is
        // counted.
        const auto existingCopyMessages = std::count(shown.begin(), shown.end(), kFepperMutedVideoExists);
        EXPECT_EQ(existingCopyMessages, row.copyThere ? 1 : 0) << "the existing-copy message was shown wrongly";
        std::filesystem::remove(copy, ignored);
    }
}

class FepperQueueCommands : public FepperPolling {};

// The Fep's own job and the job of its cut are found by their project paths. They are placed first
// and third in the queue, so the removal has to go on past a job that belongs to another Fep.
TEST_F(FepperQueueCommands, RemovingAFepTakesOutItsJobsAndNoOthers) {
    const int32_t song = QueuedFep(u"Song", kFepperWantFourStem, {u"Bass"});
    const int32_t other = QueuedFep(u"Other");
    const int32_t done = QueuedFep(u"Done", 0, {}, kFepperStateFinished);
    ASSERT_TRUE(WriteQueue({QueueJob(u"/s.wav", JobPath(song, -1), 10), QueueJob(u"/o.wav", JobPath(other, -1)),
                            QueueJob(u"/b.wav", JobPath(song, 0), 20, u"Bass"),
                            QueueJob(u"/d.wav", JobPath(done, -1), 30)}));
    // The finished Fep does have a job in the queue here, so the refusal comes from its state and
    // not from a lack of matches.
    EXPECT_FALSE(FepperQueueRemoveFep(done)) << "a finished Fep's jobs were looked at";
    EXPECT_EQ(ReadQueue().size(), 4u);
    EXPECT_TRUE(FepperQueueRemoveFep(song));
    const std::vector<FepperQueueEntry> left = ReadQueue();
    ASSERT_EQ(left.size(), 2u) << "the Fep's own job and its FepCut's job were not both taken out";
    EXPECT_EQ(WideToUtf8(left[0].sourcePath), "/o.wav");
    EXPECT_EQ(WideToUtf8(left[1].sourcePath), "/d.wav");
}

// The running pre-separation goes with the Fep whose option word says it runs, and only with it.
TEST_F(FepperQueueCommands, RemovingAFepWhosePreSeparationRunsCancelsItAndNoOtherFepDoes) {
    // The three words differ in whether the separation runs, is still to start, or is not wanted;
    // the running bit alone decides.
    const struct {
        const char16_t* name;
        uint32_t word;
        bool cancelled;
    } cases[] = {
        {u"Running", kFepperFourStemRunning | kFepperWantFourStem, true},
        {u"Queued", kFepperStartFourStem | kFepperWantFourStem, false},
        {u"Plain", 0, false},
    };
    ASSERT_TRUE(WriteQueue({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        const int32_t fep = QueuedFep(c.name, c.word);
        // Set anew on every pass, because a cancelling removal clears the job number and raises
        // the flag.
        FepperSeparationJob = 5;
        FepperSeparationCancelled.store(false);
        // The result is true even though the queue is empty, so it does not mean that a job was
        // taken out.
        EXPECT_TRUE(FepperQueueRemoveFep(fep));
        EXPECT_EQ(FepperSeparationJob, c.cancelled ? 0 : 5) << "the running job was forgotten wrongly";
        EXPECT_EQ(FepperSeparationCancelled.load(), c.cancelled) << "the scripting side was asked wrongly";
    }
    // Both values are global, and the last pass leaves job 5 looking as if it still ran.
    FepperSeparationJob = 0;
    FepperSeparationCancelled.store(false);
}

TEST_F(FepperQueueCommands, ResetAndCancelRemoveUnfinishedFepsAndEmptyTheQueue) {
    const int32_t waiting = QueuedFep(u"Waiting");
    // The second of the finished states, to show that the cancel spares it just as it would the
    // first.
    QueuedFep(u"Kept", 0, {}, kFepperStateFinishedToo);
    const int32_t running = QueuedFep(u"Running", 0, {}, 40);
    ASSERT_TRUE(WriteQueue({QueueJob(u"/w.wav", JobPath(waiting, -1)), QueueJob(u"/r.wav", JobPath(running, -1), 40)}));
    EXPECT_TRUE(FepperIsBusy());
    // No must leave both the list and the queue untouched; the same setup is then used again for
    // Yes.
    FepperScriptedAnswer = kAnswerNo;
    EXPECT_FALSE(FepperCancelAll()) << "cancelling went ahead after No";
    EXPECT_EQ(FepListCount, 3u);
    EXPECT_EQ(ReadQueue().size(), 2u);
    FepperScriptedAnswer = kAnswerYes;
    FepperSeparationJob = 5;
    EXPECT_TRUE(FepperCancelAll());
    ASSERT_EQ(FepListCount, 1u) << "unfinished Feps survived the cancel";
    EXPECT_EQ(WideToUtf8(FepListEntries[0].name), "Kept");
    EXPECT_TRUE(ReadQueue().empty()) << "the queue was not emptied";
    EXPECT_EQ(FepperSeparationJob, 0) << "the running pre-separation was not forgotten";
    EXPECT_TRUE(FepperSeparationCancelled.load()) << "the running pre-separation was not cancelled";
    // The entry at index 0 is now "Kept", the one that survived because it was finished.
    EXPECT_FALSE(FepperCancelFep(0, false)) << "a finished Fep was cancelled";
}

TEST_F(FepperQueueCommands, CancellingReadsTheQueueFirstSoAJobThatJustEndedIsNotCancelled) {
    const int32_t fep = QueuedFep(u"Done", 0, {}, 90);
    SaveEmptyProject(FepPath(u"Done"));
    ASSERT_TRUE(WriteQueue({QueueJob(u"/music/Done.wav", JobPath(fep, -1), 90)}));
    // This poll also restarts the one-second wait, so the end of the job written next is not yet
    // known to the list.
    EXPECT_TRUE(PollNow());
    // The Fepper finishes the job; the next regular poll is still most of a second away.
    ASSERT_TRUE(WriteQueue({QueueJob(u"/music/Done.wav", JobPath(fep, -1), kFepperJobDone)}));
    // Confirms that the list is still out of date. If a regular poll could run here, the test
    // would pass without the cancel reading anything itself.
    ASSERT_FALSE(FepperPollQueue()) << "the fixture's poll came early";
    FepperQuestionsAsked = 0;
    FepperScriptedAnswer = kAnswerYes;
    EXPECT_TRUE(FepperCancelAll());
    // After its own read the cancel finds nothing unfinished, so there is nothing to ask about,
    // and it still returns true.
    EXPECT_EQ(FepperQuestionsAsked, 0) << "a job that had ended was counted as running";
    ASSERT_EQ(FepListCount, 1u) << "the just-finished Fep was cancelled";
    EXPECT_EQ(FepListEntries[0].fepperState, kFepperJobDone);
    std::filesystem::remove(FepPath(u"Done") + ".unedited");
}

TEST_F(FepperQueueCommands, ResumingMarksSharedWorkAndProcessTargetsFollowTheProcessors) {
    ASSERT_TRUE(WriteQueue({QueueJob(u"/a.wav", u"/a.fep"), QueueJob(u"/b.wav", u"/b.fep", kFepperJobDone)}));
    // The flag is set on the entry in memory and saved, so that resuming finds it in the queue
    // file.
    FepperQueueEntries[0].flags = kFepperJobShared;
    ASSERT_TRUE(FepperQueueSave(nullptr));
    FepperResumeQueue();
    EXPECT_TRUE(FepperSeveralProcesses) << "a job that may be shared did not turn several processes on";

    struct Row {
        const char* name;
        int32_t logical;
        bool several;
        int32_t wanted;
        int32_t target;
    };
    // With several processes allowed, 8 logical processors give 4 processes and 1 still gives one.
    // The number of jobs wanted is a further limit, so 2 wanted give 2 and none wanted give 0,
    // even in the single-process mode.
    const Row rows[] = {
        {"8 logical, several processes", 8, true, 10, 4}, {"8 logical, one process", 8, false, 10, 1},
        {"1 logical, several processes", 1, true, 10, 1}, {"8 logical, 2 wanted", 8, true, 2, 2},
        {"nothing wanted", 8, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetMachine(row.logical, row.logical, 3000, 16384);
        FepperSeveralProcesses = row.several;
        EXPECT_EQ(FepperHelperTarget(row.wanted), row.target) << "wrong number of Fepper processes";
    }
}

class FepperIdlePump : public FepperPolling {};

// The bracketed prefix of the name tells the origin. A Fep sent from another program takes over
// from the open one, while a plain file becomes current only if nothing is open. A waiting script
// keeps its Fep from being opened here at all.
TEST_F(FepperIdlePump, FinishedFepsOpenByTheirOrigin) {
    struct Row {
        const char* name;
        const char16_t* fepName;
        int32_t current;  // before the tick
        bool handlerWaits;
        int32_t after;
    };
    const Row rows[] = {
        {"from FepLink, while another is open", u"[From FepLink]Take", 0, false, 1},
        {"from Pro Tools, while another is open", u"[From Pro Tools]Take", 0, false, 1},
        {"a plain file, while another is open", u"Take", 0, false, 0},
        {"a plain file, nothing open", u"Take", -1, false, 1},
        {"a FepScript waits for it", u"[From FepLink]Take", -1, true, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FepListReset();
        AddFep(u"Open", 0);
        const int32_t finished = AddFep(row.fepName, 1);
        if (row.handlerWaits) {
            // The fields are a copy, so the changes take effect only once they are written back to
            // the entry.
            FepperEntryRuntime fields = FepperEntryFields(FepListEntries[finished]);
            fields.scriptId = 3;
            fields.handlerToken = 9;
            FepperSetEntryFields(FepListEntries[finished], fields);
        }
        CurrentFep = row.current;
        FepperOpenRequest = finished;
        FepperIdle();
        EXPECT_EQ(CurrentFep, row.after) << "the finished Fep was made current wrongly";
        // The request is used up even when the Fep is not opened; otherwise a later tick could
        // open it unexpectedly, once the other Fep is closed.
        EXPECT_EQ(FepperOpenRequest, -1) << "the open request was kept";
    }
}

// A cancelled job also arrives as failed and done, so the cancelled flag is what tells the two
// apart. After a cancel the Fep stays and nothing is shown; after a real failure the Fep goes and
// one message appears.
TEST_F(FepperIdlePump, AFailedPreSeparationRemovesItsFepUnlessItWasCancelled) {
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "after a cancel" : "a failure");
        FepListReset();
        ClearShownMessages();
        const int32_t fep = QueuedFep(u"Separating", kFepperWantFourStem | kFepperFourStemRunning);
        FepperSeparationJob = 4;
        // The separation is tied to its Fep by id, and 0x7FFFFFFF below means that it belongs to
        // none.
        FepperSeparationFep = FepListEntries[fep].fepId;
        FepperSeparationFailed.store(true);
        FepperSeparationDone.store(true);
        FepperSeparationCancelled.store(cancelled);
        ASSERT_TRUE(WriteQueue({}));
        FepperIdle();
        EXPECT_EQ(FepperSeparationJob, 0) << "the failed job was not forgotten";
        EXPECT_EQ(FepperSeparationFep, 0x7FFFFFFFu);
        EXPECT_FALSE(FepperSeparationFailed.load());
        EXPECT_EQ(FepListCount, cancelled ? 1u : 0u) << "the Fep of the failed job was kept or removed wrongly";
        EXPECT_EQ(ShownMessageCount(), cancelled ? 0u : 1u) << "the failure message was shown wrongly";
    }
}
