// The document controller: when region exports start (a click, an analysis request of type 10, the end of
// an editing cycle, sample access coming back), how running exports are found and reaped, regions whose
// file already exists, the controller the view acts on, content queries, model-update notifications, and
// region files going with their audio modification. Ends with the whole hand-over road on the mock host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "feplink_test_home.h"
#include "mock_host.h"
#include "platform_text.h"
#include "test_analysis_task.h"
#include "../support/wait_until.h"

namespace {

// Shared ground for the controller tests. Each test begins with a cleared shared folder and a fake
// Korvo in place, so a file found on disk or a path reported as opened comes from that test alone.
class DocumentControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ClearSharedFolder();
        InstallFakeKorvo();
        MockHost::Assertions();
    }
    void TearDown() override { RemoveFakeKorvo(); }

    // Searches the controller's own pendingRegions by pointer. A region listed there has been
    // asked for but its export has not started; once started it is found through exportTasks
    // instead.
    bool Pending(MockDocument& document, AmbrelLinkARAPlaybackRegion* region) {
        const auto& pending = document.controller().pendingRegions;
        return std::find(pending.begin(), pending.end(), region) != pending.end();
    }
};

// Asks the disk afresh on every call. It is also true for a file that is still being written,
// which the second-click test uses to notice that an export has begun; for a finished file, call
// finishExports first.
bool Exists(AmbrelLinkARAPlaybackRegion* region) { return std::filesystem::exists(WideToUtf8(region->getWavePath())); }

}  // namespace

// The click falls between beginEditing and endEditing, so it may only queue the region. endEditing
// then reopens the render gate and turns the queued region into one running task.
TEST_F(DocumentControllerTest, AClickWhileTheHostEditsExportsAtEndEditing) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(4410, 0.25f)});
    auto* region = document.addRegion(document.addModification(source, "m"), std::string("R"), 0.0, 0.05);
    AmbrelLinkARADocumentController& controller = document.controller();
    controller.beginEditing();
    EXPECT_FALSE(controller.renderersMayAccess.load()) << "the render gate stayed open while the host edits";
    controller.openRegionsInMainApp();
    EXPECT_TRUE(Pending(document, region)) << "the click inside an editing cycle did not queue the region";
    EXPECT_TRUE(controller.exportTasks.empty()) << "an export started inside an editing cycle";
    controller.endEditing();
    EXPECT_TRUE(controller.renderersMayAccess.load()) << "the render gate stayed closed after editing";
    EXPECT_FALSE(Pending(document, region)) << "the region stayed pending after endEditing";
    ASSERT_EQ(controller.exportTasks.size(), 1u) << "endEditing did not start the export";
    // The export runs as a task of its own, so the file is looked for only after the task has been
    // waited for.
    document.finishExports();
    EXPECT_TRUE(Exists(region)) << "the queued export wrote no file";
}

// Two sources, one with sample access and one without, are clicked together. The region without
// access has to stay in pendingRegions through an editing cycle and leave it when access is
// enabled.
TEST_F(DocumentControllerTest, SampleAccessOffHoldsARegionUntilItComesBack) {
    MockDocument document;
    // The last argument is the source's sample access: off here, on for the other source. The
    // samples exist either way, so access is the one thing holding the region back.
    auto* source = document.addSource("src", 44100, 1, {Constant(4410, 0.25f)}, false);
    auto* other = document.addSource("other", 44100, 1, {Constant(4410, 0.5f)}, true);
    auto* region = document.addRegion(document.addModification(source, "m"), std::string("R"), 0.0, 0.05);
    document.addRegion(document.addModification(other, "o"), std::string("O"), 0.0, 0.05);
    AmbrelLinkARADocumentController& controller = document.controller();
    controller.openRegionsInMainApp();
    EXPECT_TRUE(Pending(document, region)) << "a region without sample access was not held";
    // An empty editing cycle. endEditing starts queued regions, as the test above shows, so this
    // checks that it passes over one whose source still has no access.
    controller.beginEditing();
    controller.endEditing();
    EXPECT_TRUE(Pending(document, region)) << "endEditing released a region without sample access";
    controller.enableAudioSourceSamplesAccess(source, true);
    EXPECT_FALSE(Pending(document, region)) << "enabling sample access did not release the region";
    document.finishExports();
    EXPECT_TRUE(Exists(region)) << "the held region was not exported once access came back";
}

// Freezes an export midway to look at the state between start and end: a region with a running
// task gets no second one, and the click opens what has been written so far.
TEST_F(DocumentControllerTest, ASecondClickDuringAnExportStartsNoTaskAndOpensThePartialFile) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(44100, 0.25f)});
    auto* region = document.addRegion(document.addModification(source, "m"), std::string("R"), 0.0, 1.0);
    AmbrelLinkARADocumentController& controller = document.controller();
    // Set before the click, so that the export cannot get its samples and run to its end. Without
    // it the one-second region might be finished before the second click, and the partial file
    // would never be seen.
    document.host.holdReads = true;
    controller.openRegionsInMainApp();
    ASSERT_EQ(controller.exportTasks.size(), 1u);
    // The task writes from its own thread of work, so the file appears some time after the click.
    // The wait is capped at 30 seconds and ends as soon as the file is there.
    ASSERT_TRUE(WaitUntil(30.0, [&] { return Exists(region); })) << "the export did not start its file";
    controller.openRegionsInMainApp();
    EXPECT_EQ(controller.exportTasks.size(), 1u) << "a second click started a second export of the region";
    EXPECT_EQ(controller.findExportTask(region), controller.exportTasks.front().get());
    // One path after two clicks: the first click found no file to open and only started the
    // export, the second opened the partial file.
    const std::vector<std::string> opened = PathsOpenedInKorvo(1);
    ASSERT_EQ(opened.size(), 1u) << "the partly written file was not opened in Korvo";
    const std::string partial = ReadFileBytes(opened[0]);
    // Guards the substr below, which throws if the file is shorter than 40 bytes. In a plain
    // 44-byte WAVE header, bytes 40 to 43 hold the size of the audio data, and they stay zero
    // while the export is under way.
    ASSERT_GE(partial.size(), 44u);
    EXPECT_EQ(partial.substr(40, 4), std::string(4, '\0')) << "the partial file declared audio data";
    // The reads are let go before finishExports, because the export it waits for cannot complete
    // while they are held.
    document.host.holdReads = false;
    document.finishExports();
    EXPECT_TRUE(controller.exportTasks.empty()) << "the finished export was not reaped";
    EXPECT_EQ(controller.findExportTask(region), nullptr);
}

TEST_F(DocumentControllerTest, ARegionWhoseFileExistsOpensWithoutAnExport) {
    // A project reopened on the same machine: the region's file is there before the region is made.
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(441, 0.25f)});
    auto* modification = document.addModification(source, "m");
    // The name carries the region's name and an eight-digit number, here zero. It has to match
    // what the region works out for itself, or the file would not be recognised.
    const std::string expected = SharedFolderPath() + "/ARATemp/[From FepLink] R #00000000.wav";
    // Written before addRegion, since the region's flags are checked right after it is made. The
    // temporary stream closes at the end of this statement, so the file is on disk by then. Four
    // bytes are enough: what counts is that the file exists, not what it holds.
    std::ofstream(expected) << "RIFF";
    auto* region = document.addRegion(modification, std::string("R"), 0.0, 0.01);
    EXPECT_TRUE(region->hasFile && region->exportDone) << "a region whose file exists was not marked";
    EXPECT_FALSE(document.controller().isAudioSourceContentAnalysisIncomplete(source, kFepLinkContentType));
    document.controller().openRegionsInMainApp();
    EXPECT_TRUE(document.controller().exportTasks.empty()) << "an existing file was exported again";
    const std::vector<std::string> opened = PathsOpenedInKorvo(1);
    ASSERT_EQ(opened.size(), 1u) << "the existing file was not opened in Korvo";
    EXPECT_EQ(opened[0], expected);
}

// Follows the global currentController through two overlapping lifetimes. A new controller takes
// the place over, and a controller being destroyed clears the pointer only if it is itself the
// current one; otherwise closing the first document would leave the view without the second.
TEST_F(DocumentControllerTest, TheViewActsOnTheControllerMadeLast) {
    auto first = std::make_unique<MockDocument>();
    EXPECT_EQ(currentController, &first->controller());
    auto second = std::make_unique<MockDocument>();
    EXPECT_EQ(currentController, &second->controller()) << "the later document is not the current one";
    first.reset();
    EXPECT_EQ(currentController, &second->controller()) << "closing the earlier document changed the current one";
    second.reset();
    EXPECT_EQ(currentController, nullptr) << "a destroyed controller stayed current";
}

// Regions A and B lie end to end over the source's 0.1 s (4410 samples at 44100), so one source
// needs two exports before its analysis counts as complete.
TEST_F(DocumentControllerTest, ContentIsNeverAvailableAndAnalysisIsIncompleteUntilReaped) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(4410, 0.25f)});
    auto* modification = document.addModification(source, "m");
    document.addRegion(modification, std::string("A"), 0.0, 0.05);
    document.addRegion(modification, std::string("B"), 0.05, 0.05);
    AmbrelLinkARADocumentController& controller = document.controller();
    for (ARA::ContentType type : {kFepLinkContentType, 3}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(controller.isAudioSourceContentAvailable(source, type)) << "content was reported available";
        EXPECT_EQ(controller.getAudioSourceContentGrade(source, type), 0) << "the grade is not the initial one";
    }
    EXPECT_EQ(controller.getProcessingAlgorithmsCount(), 0);
    EXPECT_TRUE(controller.isAudioSourceContentAnalysisIncomplete(source, kFepLinkContentType))
        << "analysis was complete before any export";
    controller.requestAudioSourceContentAnalysis(source, {kFepLinkContentType});
    EXPECT_EQ(controller.exportTasks.size(), 2u) << "the analysis request did not start both exports";
    // Waits on the tasks directly instead of calling finishExports, so they are done but still
    // listed in exportTasks. That leaves the reaping to the query below, which is what is being
    // tested.
    for (const auto& task : controller.exportTasks) {
        task->wait();
    }
    EXPECT_FALSE(controller.isAudioSourceContentAnalysisIncomplete(source, kFepLinkContentType))
        << "analysis stayed incomplete after every export finished";
    EXPECT_TRUE(controller.exportTasks.empty()) << "the query did not reap the finished exports";
    // No region means no export to wait for, so the answer is complete at once, although nothing
    // was ever analysed.
    auto* empty = document.addSource("empty", 44100, 1, {Constant(10, 0.f)});
    EXPECT_FALSE(controller.isAudioSourceContentAnalysisIncomplete(empty, kFepLinkContentType))
        << "a source without regions reported analysis incomplete";
}

// Runs two rounds with nothing changed in between: the controller must report the full set every
// time, not just the differences since the last call. The order is source, modification, then the
// regions as they were added.
TEST_F(DocumentControllerTest, EveryModelUpdateTellsTheHostAllContentChanged) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(441, 0.f)});
    auto* modification = document.addModification(source, "m");
    auto* first = document.addRegion(modification, std::string("A"), 0.0, 0.005);
    auto* second = document.addRegion(modification, std::string("B"), 0.005, 0.005);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        document.host.changes.clear();
        document.controller().hostNotifyModelUpdates();
        const std::vector<ContentChange>& changes = document.host.changes;
        // Stops the test on a wrong count, because the lines below index up to changes[3].
        ASSERT_EQ(changes.size(), 4u) << "the host was not told once about each object";
        EXPECT_EQ(changes[0].kind, 's');
        EXPECT_EQ(changes[0].object, source->getHostRef());
        // The flags name what stayed the same. 29 is 1 + 4 + 8 + 16, which leaves out the bit of
        // value 2, the notes; the value 0 used for the other objects marks nothing as unchanged,
        // so everything counts as changed.
        EXPECT_EQ(changes[0].flags, 29u) << "the audio source's notes were not the only scope changed";
        EXPECT_EQ(changes[1].kind, 'm');
        EXPECT_EQ(changes[1].object, modification->getHostRef());
        EXPECT_EQ(changes[1].flags, 0u);
        EXPECT_EQ(changes[2].object, first->getHostRef());
        EXPECT_EQ(changes[3].object, second->getHostRef());
        EXPECT_EQ(changes[3].flags, 0u) << "a region was not reported as changed in everything";
    }
}

// Two modifications of one source each get a region file. Destroying a region keeps its file;
// destroying its modification removes it, and must not touch the sibling's file.
TEST_F(DocumentControllerTest, RegionFilesGoWithTheirAudioModification) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(441, 0.25f)});
    auto* modification = document.addModification(source, "m");
    auto* region = document.addRegion(modification, std::string("R"), 0.0, 0.01);
    auto* keptModification = document.addModification(source, "k");
    auto* kept = document.addRegion(keptModification, std::string("K"), 0.0, 0.01);
    document.controller().openRegionsInMainApp();
    document.finishExports();
    // Taken while the region is alive, since the pointer must not be used after
    // destroyPlaybackRegion.
    const std::string path = WideToUtf8(region->getWavePath());
    ASSERT_TRUE(std::filesystem::exists(path));
    document.controller().beginEditing();
    // The region goes before the modification that owns it, and both inside an editing cycle. This
    // order is part of the test: the last check expects the mock host to have recorded no misuse.
    document.controller().destroyPlaybackRegion(region);
    EXPECT_TRUE(std::filesystem::exists(path)) << "destroying the region deleted its file";
    document.controller().destroyAudioModification(modification);
    document.controller().endEditing();
    EXPECT_FALSE(std::filesystem::exists(path)) << "the modification's region file was left behind";
    EXPECT_TRUE(Exists(kept)) << "another modification's file was deleted";
    EXPECT_TRUE(MockHost::Assertions().empty()) << "the host's proper calls were reported as misuse";
}

// Destroys the region right after the click, without finishExports, so the one-second export may
// still be running. Destruction has to let it run to its end, because the task works for that
// region.
TEST_F(DocumentControllerTest, DestroyingARegionWaitsForItsExport) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(44100, 0.25f)});
    auto* modification = document.addModification(source, "m");
    auto* region = document.addRegion(modification, std::string("R"), 0.0, 1.0);
    const std::string path = WideToUtf8(region->getWavePath());
    document.controller().openRegionsInMainApp();
    document.controller().beginEditing();
    document.controller().destroyPlaybackRegion(region);
    document.controller().endEditing();
    EXPECT_TRUE(document.controller().exportTasks.empty()) << "the destroyed region's task stayed";
    // A full file is the 44-byte header plus 44100 mono samples of 2 bytes, 88200 in all. It is
    // still there because the modification was not destroyed.
    EXPECT_EQ(ReadFileBytes(path).size(), 44u + 88200u) << "the export was cut short by the region's end";
}

// The whole road: the workstation asks for an analysis of type 10, the region's file, its index line and
// the workstation record appear, and Korvo is started on the file.
TEST_F(DocumentControllerTest, AnAnalysisRequestHandsTheRegionToKorvo) {
    MockDocument document;
    auto* source = document.addSource("song", 44100, 2, {Constant(22050, 0.5f), Constant(22050, -0.5f)});
    auto* region = document.addRegion(document.addModification(source, "take-1"), std::string("Vocals"), 0.0, 0.5);
    document.controller().requestAudioSourceContentAnalysis(source, {kFepLinkContentType});
    document.finishExports();
    const std::string path = SharedFolderPath() + "/ARATemp/[From FepLink] Vocals #00000000.wav";
    EXPECT_EQ(WideToUtf8(region->getWavePath()), path);
    // Stereo this time: 22050 frames of two 2-byte samples, so 4 bytes a frame and 88200 bytes
    // after the header.
    EXPECT_EQ(ReadFileBytes(path).size(), 44u + 22050u * 4u) << "the region's WAVE file is missing or short";
    // The line joins the modification's id, the start and 22050, which is 0.5 s at 44100 samples a
    // second.
    EXPECT_EQ(ReadFileBytes(SharedFolderPath() + "/ARAindex"), "take-1:0:22050\n") << "ARAindex lacks the key";
    EXPECT_GT(ReadFileBytes(SharedFolderPath() + "/ARATemp/feplink.log").size(), 10u) << "feplink.log is missing";
    const std::vector<std::string> opened = PathsOpenedInKorvo(1);
    ASSERT_EQ(opened.size(), 1u) << "Korvo was not started";
    EXPECT_EQ(opened[0], path) << "Korvo was started on another path";
}
