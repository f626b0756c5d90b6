// Saving a project: the new file replaces an existing one only when it is complete (written beside it
// as "<path>.tmp" and renamed over it), a failed write keeps the previous file and leaves no temporary
// file, a Fep is saved with its loaded FepCuts (Fepple cuts left out, fingerprints on headers 1 and up),
// and the size estimate and the free-space test follow their figures.
#include "storage/project_file_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/document_title.h"
#include "support/shown_messages.h"
#include "document/feps/fep_cuts.h"
#include "document/progress_overlay.h"
#include "storage/project_file_writer.h"
#include "storage/recent_files.h"
#include "platform/byte_order_io.h"
#include "document/tracks/track_content_hash.h"
#include "storage/project_file_format.h"

namespace {

void PutFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string SavedText(const std::string& path) {
    const std::vector<uint8_t> bytes = RecordFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A rename gives the path the temporary file's inode, while a rewrite in place keeps the old one,
// so comparing the number before and after a save tells the two apart. The answer is 0 when stat
// fails.
ino_t InodeOf(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

using ProjectSave = ProjectFileFixture;

// The stale temporary file exists at the same time as the project, so their inodes differ whether
// the save reuses it or makes a new one. It must neither stop the save nor outlast it.
TEST_F(ProjectSave, SavingOverAFileReplacesItWithAFinishedTemporaryFile) {
    const int32_t track = AddTrackWithNotes(5, 2);
    ASSERT_GE(track, 0);
    const std::string path = RecordFilePath("over.fep");
    PutFile(path, "previous save");
    PutFile(path + ".tmp", "stale temporary file of an interrupted save");
    const ino_t before = InodeOf(path);
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, track, true, 0), 1)
        << "saving over an existing project failed";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "the temporary file was left beside the project";
    EXPECT_NE(InodeOf(path), before) << "the project was rewritten in place instead of replaced when finished";
    EXPECT_EQ(SavedText(path).substr(0, 10), "ODLProject") << "the saved project is not the new file";
}

TEST_F(ProjectSave, TemporaryFileThatCannotBeWrittenKeepsThePreviousFile) {
    const int32_t track = AddTrackWithNotes(5, 2);
    ASSERT_GE(track, 0);
    const std::string path = RecordFilePath("blocked.fep");
    PutFile(path, "previous save");
    // A directory in the temporary file's place cannot be opened for writing, and the entry inside
    // it keeps a plain remove from clearing it away.
    std::filesystem::create_directories(path + ".tmp/inside");
    EXPECT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, track, true, 0), 0)
        << "a save that could not write its file reported success";
    EXPECT_EQ(SavedText(path), "previous save") << "a failed save damaged the previous project";
    std::filesystem::remove_all(path + ".tmp");
}

TEST_F(ProjectSave, WriteErrorKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    const int32_t track = AddTrackWithNotes(2000, 4);
    ASSERT_GE(track, 0);
    const std::string path = RecordFilePath("write_error.fep");
    PutFile(path, "previous save");
    const std::u16string wide = Wide(path);
    // The save runs in a child because a size limit holds for the whole process, and once the hard
    // limit is lowered an ordinary process cannot raise it again. The parent can still check the
    // result, since both see the same files.
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "the test could not fork";
    if (child == 0) {
        // A file-size limit makes the writes past 64 KiB fail as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write returns an error instead and the save gets to handle it.
        const rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int32_t result = DLSaveProject(wide.c_str(), -1, true, false, false, track, true, 0);
        // Leaving through _exit skips the exit handlers and buffered output that the child copied
        // from the test program. The save answers 0 for failure, which becomes exit code 0, so the
        // parent's check passes only if the error was reported.
        _exit(result == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the saving child did not finish normally";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save whose writes failed reported success";
    EXPECT_EQ(SavedText(path), "previous save") << "a save whose writes failed damaged the previous project";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "an incomplete temporary file was left behind";
}

TEST_F(ProjectSave, FepWithTwoLoadedCutsWritesThreeTracksWithCutFingerprints) {
    const int32_t fep = AddTrackWithNotes(4, 2);
    const int32_t cutA = AddTrackWithNotes(3, 1);
    const int32_t fepple = AddTrackWithNotes(1, 1);
    const int32_t cutB = AddTrackWithNotes(2, 1);
    ASSERT_GE(cutB, 0);
    for (int32_t t : {cutA, fepple, cutB}) DLTracks[t].audioTrack = static_cast<uint16_t>(fep);
    FepListCount = 1;
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(0));
    FepListEntry& entry = FepListEntries[0];
    entry.track = fep;
    WideCopy(entry.sourceCopyName, kFepPathCapacity, u"song.wav");
    entry.cuts = static_cast<FepCutEntry*>(std::calloc(3, sizeof(FepCutEntry)));
    entry.cutCount = 3;
    // The cuts are listed against their track order, with tags 100 for cutB, 101 for the Fepple
    // cut and 102 for cutA. Dropping the Fepple cut moves cutA to entry.cuts[1], while the file
    // orders its tracks by index. Header 1 therefore belongs to entry.cuts[1] and header 2 to
    // entry.cuts[0], which exposes a save that pairs them by position.
    const int32_t cutTracks[3] = {cutB, fepple, cutA};
    for (int32_t i = 0; i < 3; ++i) {
        FepCutEntryInit(&entry.cuts[i], 0);
        entry.cuts[i].track = cutTracks[i];
        entry.cuts[i].tags = 100u + static_cast<uint32_t>(i);
    }
    entry.cuts[1].flags = kFepCutKindFepple;

    const std::string path = RecordFilePath("fep_with_cuts.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), 0, true, false, false, fep, true, 0), 1);
    ASSERT_EQ(entry.cutCount, 2u) << "the Fepple cut was not dropped before saving";

    const std::u16string wide = Wide(path);
    FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 4096);
    ASSERT_NE(file, nullptr);
    ProjectPreamble preamble{};
    ASSERT_EQ(ReadProjectPreamble(file, false, &preamble), kPreambleAccepted);
    // This word and the number after the count are read only to move past them, as the headers are
    // reached by reading in file order. Each header read also needs the version from the preamble
    // and its own index.
    ReadUInt16(file);
    const int32_t count = ReadInt32(file);
    ReadInt32(file);
    ASSERT_EQ(count, 3) << "a Fep with two loaded FepCuts did not write three tracks";
    ProjectTrackHeader headers[3];
    for (uint32_t k = 0; k < 3; ++k) ReadProjectTrackHeader(file, &headers[k], preamble.version, k);
    CloseFile(file);
    EXPECT_EQ(std::u16string(headers[0].sourceCopyName), u"song.wav") << "header 0 lost the source copy name";
    EXPECT_EQ(headers[0].fingerprint, 0) << "header 0 carries a fingerprint";
    // The cuts follow in track-index order: cutA (index 1) before cutB (index 3).
    EXPECT_EQ(headers[1].fingerprint, static_cast<int64_t>(DLTrackContentHash(cutA)))
        << "header 1 does not carry the first cut's fingerprint";
    EXPECT_EQ(headers[2].fingerprint, static_cast<int64_t>(DLTrackContentHash(cutB)))
        << "header 2 does not carry the second cut's fingerprint";
    EXPECT_EQ(headers[1].cutAttribute, 102u) << "header 1 has another cut's attribute";
    EXPECT_EQ(headers[2].cutAttribute, 100u);
    EXPECT_NE(headers[1].fingerprint, 0) << "a cut's fingerprint was not computed";
    EXPECT_EQ(entry.cuts[1].fingerprint, headers[1].fingerprint) << "the fingerprint was not stored in the cut";
    EXPECT_EQ(entry.cuts[0].fingerprint, headers[2].fingerprint);
    EXPECT_EQ(entry.duration, headers[0].duration) << "the FepList entry did not take its header's duration";
    EXPECT_EQ(entry.cuts[1].duration, headers[1].duration) << "a FepCut did not take its header's duration";
    EXPECT_EQ(entry.cuts[1].tempo, headers[1].tempo) << "a FepCut did not take its header's tempo";
    EXPECT_EQ(DLTracks[fepple].flags & kTrackSlotInUse, 0) << "the Fepple cut's track stayed loaded";
}

TEST(ProjectSaveEstimate, FollowsNotesBarsAndTheSpareBytes) {
    EXPECT_EQ(ProjectTrackSizeEstimate(1000, 10), 5510128u) << "1,000 notes and 10 bar lines were misjudged";
    // A track with nothing in it still counts 328 bytes, so the notes and bar lines make up
    // 5,509,800 bytes of the figure above.
    EXPECT_EQ(ProjectTrackSizeEstimate(0, 0), 328u);
    struct Row {
        const char* name;
        uint64_t freeBytes;
        uint64_t estimate;
        bool enough;
        uint64_t megabytes;
    };
    // Free space equal to the estimate plus 16384 spare bytes passes. The size shown is in whole
    // MiB but at least 1: 5510128 / 1048576 is about 5.25 and shows as 5, while 328 bytes would
    // come to 0 and shows as 1.
    const Row rows[] = {
        {"exactly the estimate and the spare bytes", 5510128 + 16384, 5510128, true, 5},
        {"one byte short", 5510128 + 16383, 5510128, false, 5},
        {"a tiny file on a full disk", 0, 328, false, 1},
        {"a huge estimate does not wrap", UINT64_MAX, UINT64_MAX - 10, true, UINT64_MAX >> 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SaveSpaceIsEnough(row.freeBytes, row.estimate), row.enough) << "the free-space test was wrong";
        EXPECT_EQ(SaveSpaceMegabytes(row.estimate), row.megabytes) << "the size shown in MiB was wrong";
    }
    struct FolderRow {
        const char16_t* path;
        const char16_t* folder;
    };
    // The path is cut before its last slash. Where that would leave nothing, as with /song.fep, or
    // where there is no slash, the whole path is kept.
    const FolderRow folders[] = {{u"/home/a/song.fep", u"/home/a"}, {u"/song.fep", u"/song.fep"},
                                 {u"song.fep", u"song.fep"}};
    for (const FolderRow& row : folders) {
        char16_t folder[1024];
        SaveVolumeFolder(row.path, folder, 1024);
        EXPECT_EQ(std::u16string(folder), std::u16string(row.folder)) << "the volume folder was cut wrongly";
    }
}

// With the flag arguments false and -1 for the track, the save also moves the document: its path,
// title, recent files and the entry's path follow the new file. The second save fails and must
// leave the entry's path at the first file.
TEST_F(ProjectSave, WholeTableSaveFollowsThePathAndAFailedSaveSaysSo) {
    const int32_t track = AddTrackWithNotes(40, 2);
    ASSERT_GE(track, 0);
    FepListCount = 1;
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(0));
    FepListEntries[0].track = track;
    CurrentFep = 0;
    const std::string path = RecordFilePath("Whole Table.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), 0, false, false, false, -1, false, 0), 1);
    EXPECT_EQ(std::u16string(CurrentDocumentPath), Wide(path)) << "the saved path did not become the document path";
    EXPECT_EQ(std::u16string(CurrentDocumentTitle), u"Whole Table") << "the document title was not the file's";
    EXPECT_EQ(std::u16string(RecentFilesList.paths[0]), Wide(path)) << "the saved file was not added to recent files";
    EXPECT_EQ(std::u16string(FepListEntries[0].documentPath), Wide(path)) << "the entry did not take the new path";
    EXPECT_EQ(ProgressPercent, -1) << "the progress overlay was left up";

    ClearShownMessages();
    // The folder does not exist, so the temporary file, which belongs beside the target, cannot be
    // created either.
    const std::string blocked = RecordFilePath("no such folder/x.fep");
    EXPECT_EQ(DLSaveProject(Wide(blocked).c_str(), 0, false, false, false, -1, false, 0), 0);
    ASSERT_GE(ShownMessageCount(), 2u) << "a failed save did not tell the user";
    EXPECT_EQ(LastShownMessage(), u"The file could not be saved.") << "the last message of a failed save";
    EXPECT_EQ(std::u16string(FepListEntries[0].documentPath), Wide(path)) << "a failed save moved the entry's path";
}

TEST(ProjectSaveProgress, PercentFollowsTrackListAndNote) {
    struct Row {
        uint32_t i, n, l, listCount, j, noteCount;
        int32_t percent;
    };
    // The parts nest as (i + (l + j / noteCount) / listCount) / n, and the percentage is cut, not
    // rounded: (1 + (1 + 0.5) / 2) / 2 = 0.875 gives 87, and 2 / 3 gives 66. A count of zero adds
    // nothing, so the row of zeros gives 0.
    const Row rows[] = {{0, 1, 0, 1, 0, 100, 0},  {0, 1, 0, 1, 50, 100, 50}, {1, 2, 0, 1, 0, 10, 50},
                        {1, 2, 1, 2, 5, 10, 87},  {0, 0, 0, 0, 0, 0, 0},     {2, 3, 0, 1, 16, 0, 66}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.i << "/" << row.n << " " << row.l << "/" << row.listCount << " "
                                        << row.j << "/" << row.noteCount);
        EXPECT_EQ(ProjectProgressPercent(row.i, row.n, row.l, row.listCount, row.j, row.noteCount), row.percent)
            << "the save progress percentage was wrong";
    }
}

TEST_F(ProjectSave, UndoSnapshotOfAFepWithALoadedCutListsOnlyItsOwnTrack) {
    const int32_t fep = AddTrackWithNotes(2, 1);
    const int32_t cut = AddTrackWithNotes(1, 1);
    ASSERT_GE(cut, 0);
    DLTracks[cut].audioTrack = static_cast<uint16_t>(fep);
    uint32_t tracks[768];
    // The second argument selects the undo form: true keeps the list to the Fep itself, false adds
    // the loaded cut that shares its audio. Both calls fill the same array, so its first element
    // is checked before the second call.
    ASSERT_EQ(DLSaveTrackList(fep, true, tracks), 1u)
        << "an undo snapshot took in the Fep's cut, so its restore (one track only) would be refused";
    EXPECT_EQ(tracks[0], static_cast<uint32_t>(fep));
    EXPECT_EQ(DLSaveTrackList(fep, false, tracks), 2u) << "a full save lost the Fep's loaded cut";
}
