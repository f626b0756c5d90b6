// Resetting the document: a full reset empties the track table, forgets the document's name and puts
// the view back at the origin even with no tracks loaded, and the shut-down's reset stops the running
// scripts; while a capture records the scroll stays; a reset of one track keeps the view, the
// clipboard and the name but empties the slot for its reader; and the engine's temporary files of a slot and the shared ones are deleted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/document_title.h"
#include "app/shell/document_reset.h"
#include "document/timing/markers.h"
#include "document/notes/note_list.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "engine/fepping/fepping_state.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_store.h"
#include "storage/note_clipboard.h"
#include "support/test_files.h"
#include "support/open_script_window.h"

namespace {

// Each test starts from an emptied document whose scroll and clipboard have then been set to
// non-zero values, so that a cleared value can be told from one that was never set. The tests call
// the reset with different flags and a track index, where -1 means the whole document, and read
// the result from the program's global state. Since that state outlives a test, TearDown resets
// the document once more.
class DocumentReset : public testing::Test {
protected:
    void SetUp() override {
        ResetDocument(false, false, false, -1);
        ScrollAway();
    }
    void TearDown() override {
        // The recording flag is cleared before the reset, because a reset during a recording
        // leaves the scroll where it is and would pass the moved view on to the next test.
        RecordingActive = 0;
        ResetDocument(false, false, false, -1);
    }
    // Tests that add tracks call this again just before the reset, so their checks do not depend
    // on what adding a track did to the view or the clipboard.
    static void ScrollAway() {
        ViewScrollY = 40;
        ViewScrollX = 120.0f;
        ViewRowScroll = 7;
        NoteClipboardKind = 2;
        NoteClipboard.sourceFepId = 77;
    }
    static bool ViewAtOrigin() { return ViewScrollY == 0 && ViewScrollX == 0.0f && ViewRowScroll == 0; }
    static std::string SharedPath(const char16_t* name) {
        char16_t path[1024];
        GetSharedFolderPath(path, name);
        return WideToUtf8(path);
    }
};

}  // namespace

TEST_F(DocumentReset, AFullResetWithNoTracksStillClearsTheView) {
    SetCurrentDocumentPath(u"/songs/earlier.fep");
    // SetUp has already emptied the track table, so this reset has no track to work on and must
    // still reach the view, the clipboard and the title.
    ResetDocument(false, false, true, -1);
    EXPECT_EQ(DLNumTracks, 0u) << "a reset with no tracks made one";
    EXPECT_TRUE(ViewAtOrigin()) << "the view was not scrolled back to the origin";
    EXPECT_EQ(NoteClipboardKind, 0u) << "the note clipboard survived a full reset";
    EXPECT_EQ(ClipboardSourceFepId(), 0u) << "a full reset left the clipboard's Fep protected from unloading";
    EXPECT_EQ(CurrentDocumentPath[0], 0) << "the document kept its file name after a full reset";
    EXPECT_EQ(CurrentDocumentTitle[0], 0) << "the document kept its title after a full reset";
}

TEST_F(DocumentReset, OnlyAResetThatStopsScriptsEndsTheRunningOnes) {
    QDFepScript running{1, kFepScriptRunning};
    GiveOpenScriptWindow(&running);
    QDFepScript waiting{2, kFepScriptStartPending};
    // The two records are linked by hand into one list, running first and pending second, so the
    // reset has to walk past a script it stops and leave the next one as it was.
    running.next = &waiting;
    InstalledFepScripts = &running;
    // The reset that keeps scripts comes first, since the same record must still be running when
    // the stopping reset is tried on it.
    ResetDocument(false, false, false, -1);
    EXPECT_EQ(running.state, kFepScriptRunning) << "a reset that keeps the scripts stopped one";
    ResetDocument(false, false, true, -1);
    EXPECT_EQ(running.state, kFepScriptIdle) << "the shut-down's reset left a script running";
    EXPECT_TRUE(running.windows.empty()) << "a stopped script kept its window";
    EXPECT_EQ(waiting.state, kFepScriptStartPending) << "the reset touched a script that was not running";
    // Both records live on this test's stack, so the global list must let go of them before the
    // function returns; TearDown's reset would otherwise find dangling pointers.
    InstalledFepScripts = nullptr;
}

TEST_F(DocumentReset, AFullResetFreesEveryTrack) {
    // Passing the current track count as the position appends the track, and a negative answer
    // means that none was made.
    ASSERT_GE(DLNewTrack(DLNumTracks, kNewTrackKeepParent), 0);
    ASSERT_GE(DLNewTrack(DLNumTracks, kNewTrackKeepParent), 0);
    ASSERT_EQ(DLNumTracks, 2u);
    ScrollAway();
    StopAndResetDocument(0, false);
    EXPECT_EQ(DLNumTracks, 0u) << "tracks survived the reset before a project is read";
    EXPECT_EQ(DLCurrentTrack, -1) << "a track stayed current after every track was freed";
    EXPECT_TRUE(ViewAtOrigin()) << "the view kept its scroll";
}

TEST_F(DocumentReset, WhileRecordingTheScrollStays) {
    RecordingActive = 1;
    ResetDocument(false, false, false, -1);
    EXPECT_EQ(ViewScrollY, 40) << "a reset during a recording moved the view";
    // Exact comparison of the float is fine here: 120 has an exact binary form and the value
    // should not have been written at all.
    EXPECT_EQ(ViewScrollX, 120.0f) << "a reset during a recording moved the view";
    EXPECT_EQ(NoteClipboardKind, 0u) << "the clipboard survived a reset during a recording";
}

TEST_F(DocumentReset, AResetOfOneTrackKeepsTheViewAndTheClipboard) {
    ASSERT_GE(DLNewTrack(DLNumTracks, kNewTrackKeepParent), 0);
    ScrollAway();
    SetCurrentDocumentPath(u"/songs/kept.fep");
    // A track index in place of -1 limits the reset to that slot; the track made above is the
    // current one, so the index is valid.
    ResetDocument(true, true, false, DLCurrentTrack);
    EXPECT_EQ(WideToUtf8(CurrentDocumentPath), "/songs/kept.fep") << "a reset of one track forgot the file name";
    EXPECT_EQ(DLNumTracks, 1u) << "a reset of one track freed the track table";
    EXPECT_EQ(ViewScrollY, 40) << "a reset of one track moved the view";
    EXPECT_EQ(NoteClipboardKind, 2u) << "a reset of one track emptied the clipboard";
}

TEST_F(DocumentReset, AResetOfOneTrackEmptiesItsSlotForTheReader) {
    ASSERT_GE(DLNewTrack(DLNumTracks, kNewTrackKeepParent), 0);
    ASSERT_GE(DLNewTrack(DLNumTracks, kNewTrackKeepParent), 0);
    const int32_t track = DLCurrentTrack;
    // The reference is taken after both tracks exist and is read again after the reset, which
    // relies on the table staying in place while one slot is emptied.
    DLTrack& record = DLTracks[track];
    ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(track), 0, 3), 1u);
    ASSERT_NE(DLTrackTablesOf(&record), nullptr);
    record.layerCount = 1;
    // The marker block is handed over to the record: the test keeps no pointer to it and does not
    // free it.
    record.markers = static_cast<Marker*>(std::calloc(2, sizeof(Marker)));
    record.markerCount = 2;
    // The address is saved before the reset to show that the note list is emptied by its count
    // alone: the count drops to 0 while the array stays allocated at the same place. The markers
    // and tables are treated differently, as their pointers become null.
    const DLNote* notes = record.noteLists[0].notes;
    ResetDocument(true, true, false, track);
    EXPECT_EQ(DLNumTracks, 2u) << "a reset of one track changed the track table";
    EXPECT_EQ(record.noteLists[0].count, 0u) << "the slot kept its notes for the reader to read over";
    EXPECT_EQ(record.noteLists[0].notes, notes) << "the slot's note array was not kept for the reader";
    EXPECT_EQ(record.layerCount, 0u) << "the slot kept its layers";
    EXPECT_EQ(record.markers, nullptr) << "the slot kept its markers";
    EXPECT_EQ(record.markerCount, 0u) << "the slot kept its markers";
    EXPECT_EQ(record.tables, nullptr) << "the slot kept its tables";
}

TEST_F(DocumentReset, TheEngineTemporaryFilesAreDeleted) {
    const char16_t* deleted[] = {u"000a.fw", u"000a.fw1", u"000a.fw2", u"000a.ssk", u"DL.wav", u"TEMP.fw"};
    // The shared folder may not exist yet in the test's surroundings, and writing a file into it
    // needs the folder first.
    std::filesystem::create_directories(std::filesystem::path(SharedPath(u"DL.wav")).parent_path());
    for (const char16_t* name : deleted) WriteRawFile(SharedPath(name), {1, 2, 3});
    // This name differs from the deleted ones just in its last digit, so a deletion by prefix or
    // wildcard, such as one matching 000a.fw and anything after it, would fail the test.
    WriteRawFile(SharedPath(u"000a.fw3"), {1});
    DeleteTempFiles();
    for (const char16_t* name : deleted) {
        EXPECT_FALSE(std::filesystem::exists(SharedPath(name))) << WideToUtf8(name) << " was left behind";
    }
    EXPECT_TRUE(std::filesystem::exists(SharedPath(u"000a.fw3"))) << "a file that is not the engine's was deleted";
    DeleteTempFiles();  // nothing left: every file is skipped
}
