// The outermost leave finishes the undo note logs the script call left open, except the log of the
// Fep or FepCut whose single-note edit bracket is still open; once that bracket closes, the next
// outermost leave finishes its log too. Undo waits while such a bracket is open, paused or not.
#include <gtest/gtest.h>

#include <string>

#include "document/fep_owned_track_fixture.h"
#include "document/tracks/layer_record.h"
#include "document/selection/script_note_edits.h"
#include "platform/system_string.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/native_command_played.h"
#include "storage/fep_list.h"
#include "editor/undo_commands.h"
#include "storage/undo_step_files.h"
#include "support/test_files.h"

namespace {

class UndoLogsAtLeave : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FixtureTrack table;
        table.layers = {FixtureLayer{0, kLayerSelected}};
        table.notes = {FixtureNote{0.0f, 1.0f, true, 0}};
        fepTrack = AddTrack(table, true);
        cutTrack = AddTrack(table, true);
        ASSERT_GE(cutTrack, 0);
        ASSERT_TRUE(MakeFepList(fepTrack, {cutTrack}));
        folder = FreshTestFolder("undo_logs_at_leave");
    }
    void TearDown() override {
        NoteEditsEnd(-1, -1);
        UndoCloseAllNoteFiles(-1);
        FepOwnedTrackFixture::TearDown();
    }
    void OpenLog(FILE** files, const char* name) {
        const std::u16string path = Utf8ToWide(folder + "/" + name);
        ASSERT_TRUE(UndoOpenNoteFiles(path.c_str(), 0, files)) << "the undo note log could not be opened";
    }
    static void ScriptCall() {
        QDFepScript script{9, kFepScriptRunning};
        EnterScriptContext(&script, nullptr, false);
        LeaveScriptContext(&script, 0, true, false, false, false);
    }
    int32_t fepTrack = -1;
    int32_t cutTrack = -1;
    std::string folder;
    // The script calls are made from a native command, as from a menu.
    const NativeCommandPlayed command_;
};

}  // namespace

TEST_F(UndoLogsAtLeave, TheOpenBracketsLogOutlivesTheCall) {
    FepListEntry& entry = FepListEntries[0];
    OpenLog(entry.undoFiles, "Undo0000");
    OpenLog(entry.cuts[0].undoFiles, "Undo0001");
    ASSERT_EQ(NoteEditsBegin(0, cutTrack), 1u) << "the single-note edit bracket did not open";

    ScriptCall();
    EXPECT_EQ(entry.undoFiles[0], nullptr) << "the Fep's undo note log stayed open after the script call";
    EXPECT_NE(entry.cuts[0].undoFiles[0], nullptr) << "the log of the FepCut with an open bracket was finished";

    NoteEditsEnd(-1, -1);
    ScriptCall();
    EXPECT_EQ(entry.cuts[0].undoFiles[0], nullptr) << "the FepCut's log stayed open after its bracket closed";
}

TEST_F(UndoLogsAtLeave, UndoWaitsWhileAScriptNoteEditIsOpen) {
    ASSERT_TRUE(UndoAllowedNow()) << "undo is refused with nothing open";
    ASSERT_EQ(NoteEditsBegin(0, cutTrack), 1u) << "the single-note edit bracket did not open";
    EXPECT_FALSE(UndoAllowedNow()) << "undo ran under a script's open note edit";
    ASSERT_EQ(NoteEditsPause(0, cutTrack), 1u);
    EXPECT_FALSE(UndoAllowedNow()) << "a paused note edit is still open: undo must wait";
    NoteEditsEnd(-1, -1);
    EXPECT_TRUE(UndoAllowedNow()) << "undo stayed refused after the note edit ended";
}
