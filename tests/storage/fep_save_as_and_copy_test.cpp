// Save As and Save a Copy on a loaded Fep with a FepCut: Save As gives the Fep and its track the new
// file's name and path and clears its changed mark; a copy is written beside the given path as a
// ".fep", added after the current entry with its own untouched copy (the source's when there is one)
// and the source's view, range, source fields and FepCut records under new ids, while the source
// keeps its name, path and marks.
#include <filesystem>
#include <fstream>
#include <string>

#include "document/feps/fep_cut_array.h"
#include "document/feps/fep_cuts.h"
#include "platform/file_operations.h"
#include "storage/fep_list_entries.h"
#include "document/feps/fep_list_marks.h"
#include "storage/project_open_fixture.h"
#include "storage/save_commands.h"

class FepSaveAsAndCopy : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        const int32_t track = AddTrackWithNotes(3, 1);
        // When an ASSERT fails in SetUp, gtest does not run the test body, so the tests can rely
        // on entry 0 and its cut being there.
        ASSERT_TRUE(FepListResize(1));
        FepListEntry& entry = FepListEntries[0];
        WideCopy(entry.name, kFepNameCapacity, u"Song");
        entry.track = track;
        entry.fepperState = kFepperStateFinished;
        // Two of these marks, kFepShowCuts and kFepPanelFlag, must reach a copy, and the other two
        // must not; setting all four lets one comparison of the copy's flags check both.
        entry.flags = kFepChanged | kFepShowCuts | kFepMarked | kFepPanelFlag;
        // The view and range values here are exact in binary floating point, so the tests can
        // compare them with EXPECT_EQ.
        entry.viewScale = 2.5f;
        entry.selStart = 0.5f;
        entry.selEnd = 1.5f;
        entry.scrollA[0] = 40;
        entry.sourceSampleRate = 48000;
        WideCopy(entry.sourcePath, kFepPathCapacity, u"/audio/song.wav");
        ASSERT_TRUE(FepCutArrayResize(0, 1));
        // The count is set only once the array has room for the cut. The entry is reached through
        // FepListEntries again, not through the reference above.
        FepListEntries[0].cutCount = 1;
        FepCutEntry& cut = FepListEntries[0].cuts[0];
        FepCutEntryInit(&cut, 0);
        WideCopy(cut.name, kFepCutNameCapacity, u"Verse");
        cut.selStart = 0.25f;
        cut.tags = 0x5;
        cut.flags = kFepCutChanged;
        CurrentFep = 0;
    }

    // FepListResize for a count, with every new entry initialised.
    static bool FepListResize(uint32_t count) {
        // The count goes first because the global FepListResize takes no argument and sizes the
        // list from FepListCount.
        FepListCount = count;
        // The leading :: is needed: inside the class the plain name finds this one-parameter
        // member, and the call would not compile.
        if (!::FepListResize()) return false;
        // Starts at 0, so entries already in the list would be initialised again; SetUp calls this
        // before it fills anything in.
        for (uint32_t i = 0; i < count; ++i) {
            if (!FepListEntryInit(i)) return false;
        }
        return true;
    }
};

TEST_F(FepSaveAsAndCopy, SaveAsRenamesTheFepAndClearsItsMarks) {
    const std::string path = RecordFilePath("Live Take.fep");
    // The name loses the extension and the path keeps it: "Live Take.fep" gives the name "Live
    // Take" for both entry and track.
    ASSERT_EQ(SaveFepAs(Wide(path).c_str(), 0, false), 1) << "Save As wrote nothing";
    const FepListEntry& entry = FepListEntries[0];
    EXPECT_EQ(WideToUtf8(entry.name), "Live Take") << "the Fep did not take the file's name";
    EXPECT_EQ(WideToUtf8(DLTracks[entry.track].name), "Live Take") << "the track did not take the file's name";
    EXPECT_EQ(WideToUtf8(entry.documentPath), path) << "the Fep does not know its new path";
    EXPECT_EQ((entry.flags & kFepChanged), 0) << "Save As kept the changed mark";
    EXPECT_EQ((entry.cuts[0].flags & kFepCutChanged), 0) << "Save As kept the cut's changed mark";

    // Done last because the checks above need entry.track. The entry still exists, so the result 0
    // comes from the missing track.
    FepListEntries[0].track = -1;
    EXPECT_EQ(SaveFepAs(Wide(RecordFilePath("x.fep")).c_str(), 0, false), 0) << "an unloaded Fep was saved";
}

TEST_F(FepSaveAsAndCopy, ACopyJoinsTheListWithItsOwnUntouchedCopy) {
    for (const bool sourceHasUntouchedCopy : {true, false}) {
        SCOPED_TRACE(sourceHasUntouchedCopy ? "the source has an untouched copy" : "no untouched copy");
        const std::string untouched = RecordFilePath("song.fep.unedited");
        std::filesystem::remove(untouched);
        FepListEntries[0].uneditedPath[0] = 0;
        if (sourceHasUntouchedCopy) {
            // The temporary stream is destroyed at the end of this statement, which closes the
            // file before SaveFepCopy can read it.
            std::ofstream(untouched, std::ios::binary) << "untouched";
            WideCopy(FepListEntries[0].uneditedPath, kFepPathCapacity, Wide(untouched).c_str());
        }
        const std::string copyFile = RecordFilePath(sourceHasUntouchedCopy ? "Song copy.fep" : "Other.fep");
        std::filesystem::remove(copyFile);
        // Cuts the four characters of ".fep", so "Song copy.fep" is passed as "Song copy.wav" and
        // the save has to change the extension to reach copyFile.
        const std::string given = copyFile.substr(0, copyFile.size() - 4) + ".wav";
        const uint32_t sourceCutId = FepListEntries[0].cuts[0].fepId;

        ASSERT_EQ(SaveFepCopy(Wide(given).c_str(), 0), 1) << "the copy was not written";
        ASSERT_TRUE(std::filesystem::exists(copyFile)) << "the copy was not written as a .fep";
        ASSERT_EQ(FepListCount, 2u) << "the copy did not join the list";
        // Both references are taken after the save, since adding an entry can move the array.
        const FepListEntry& source = FepListEntries[0];
        const FepListEntry& copy = FepListEntries[1];
        EXPECT_EQ(WideToUtf8(source.name), "Song") << "the source was renamed";
        EXPECT_NE((source.flags & kFepChanged), 0) << "saving a copy cleared the source's mark";
        EXPECT_EQ(WideToUtf8(copy.documentPath), copyFile);
        EXPECT_EQ(WideToUtf8(copy.uneditedPath), copyFile + ".unedited");
        // Without an untouched copy at the source, the new .fep itself is the reference: its
        // ".unedited" file must equal what was just written.
        const std::string expectedUntouched = sourceHasUntouchedCopy ? untouched : copyFile;
        EXPECT_EQ(CompareFiles(copy.uneditedPath, Wide(expectedUntouched).c_str()), 1)
            << "the copy's untouched copy has the wrong contents";
        EXPECT_EQ(copy.viewScale, 2.5f);
        EXPECT_EQ(copy.selStart, 0.5f);
        EXPECT_EQ(copy.selEnd, 1.5f);
        EXPECT_EQ(copy.scrollA[0], 40);
        EXPECT_EQ(copy.sourceSampleRate, 48000);
        EXPECT_EQ(WideToUtf8(copy.sourcePath), "/audio/song.wav");
        EXPECT_EQ(copy.flags, kFepShowCuts | kFepPanelFlag) << "the copy took flags other than the view's";
        ASSERT_EQ(copy.cutCount, 1) << "the copy lost its FepCut";
        EXPECT_EQ(WideToUtf8(copy.cuts[0].name), "Verse");
        EXPECT_EQ(copy.cuts[0].selStart, 0.25f);
        EXPECT_EQ(copy.cuts[0].tags, 0x5u);
        EXPECT_EQ(copy.cuts[0].flags, 0) << "the copied FepCut kept its flags";
        EXPECT_NE(copy.cuts[0].fepId, sourceCutId) << "the copied FepCut shares its id with the source's";
        // The check rejects shared ids and shared tracks, so this also shows that the copy did not
        // keep the source's track.
        EXPECT_TRUE(FepListIsValid());
        // Brings the list back to one entry; otherwise the second pass would find three entries
        // where it expects two.
        FepListRemoveFep(1, kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
    }
}
