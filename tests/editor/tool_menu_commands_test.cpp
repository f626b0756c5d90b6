// The tool menu's commands: each picks its edit mode, the note waveform tool switches the waveform mode
// on (loading the one selected note) and off again, a script in control of the view gives it up, and
// the main menu's Edit items reach the same commands.
#include <gtest/gtest.h>

#include "app/shell/menu_commands.h"
#include "app/shell/menu_selectors.h"
#include "document/notes/note_set.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_waveform_editor.h"
#include "editor/view/view_settings.h"
#include "gui/tool_menu_commands.h"
#include "note_image_fixture.h"

// Runs tool commands by number and through the main menu's Edit route, and checks the edit mode
// and the waveform editor's state after each. Setup starts from move/resize with an empty
// selection and a reset waveform editor, and creates the note sets only if none exist yet.
// Teardown leaves the waveform mode before it resets the editor, and puts the saved mode back
// after that, so the mode chosen by leaving does not outlast the test.
class ToolMenuCommands : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        savedMode = EditMode;
        EditMode = kEditModeMoveResize;
        WaveformEditorReset();
        if (NoteSelectionSet == nullptr) NoteSetsInit();
        NoteSelectionSet->count = 0;
    }
    void TearDown() override {
        if (IsWaveformEditMode()) LeaveWaveformMode();
        WaveformEditorReset();
        NoteSelectionSet->count = 0;
        EditMode = savedMode;
        ScriptControlId = -1;
        NoteImageTrack::TearDown();
    }

private:
    uint32_t savedMode = kEditModeMoveResize;
};

TEST_F(ToolMenuCommands, EachCommandPicksItsEditMode) {
    struct Row {
        const char* name;
        uint32_t from;
        uint32_t command;
        uint32_t mode;
    };
    // The same command 103 switches the waveform mode both ways, depending on the mode it finds.
    // The first row ends in the mode the second one starts from, so EnterWaveformMode also runs
    // with the mode already on.
    const Row kRows[] = {
        {"the waveform tool enters the waveform mode", kEditModeMoveResize, 103, kEditModeWaveform},
        {"the waveform tool again leaves it for move/resize", kEditModeWaveform, 103, kEditModeMoveResize},
        {"draw pitch from the waveform mode", kEditModeWaveform, 101, kEditModeDrawPitch},
        {"split", kEditModeMoveResize, 102, kEditModeSplit},
        {"move/resize from split", kEditModeSplit, 100, kEditModeMoveResize},
        {"the waveform tool from draw pitch", kEditModeDrawPitch, 103, kEditModeWaveform},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The waveform mode is entered through its own function, while the other modes are set
        // directly.
        if (row.from == kEditModeWaveform) {
            EnterWaveformMode();
        } else {
            SetEditMode(row.from, 0);
        }
        ASSERT_EQ(EditMode, row.from);
        EXPECT_TRUE(ToolMenuCommand(row.command)) << "a tool command was refused";
        EXPECT_EQ(EditMode, row.mode) << "the command left the wrong edit mode";
    }
    SetEditMode(kEditModeSplit, 0);
    // 99 and 104 lie just outside the command range 100 to 103. A refused number must return false
    // and leave the split mode alone.
    for (uint32_t other : {99u, 104u, 250u}) {
        EXPECT_FALSE(ToolMenuCommand(other)) << other << " is not a tool command";
        EXPECT_EQ(EditMode, kEditModeSplit) << "command " << other << " changed the edit mode";
    }
}

TEST_F(ToolMenuCommands, TheWaveformToolShowsTheSelectedNoteAndLeavingDropsIt) {
    AddImageNote(1.0f, 20, 220.0f);
    // Exactly one note is selected, which is the case in which entering the mode loads a note.
    NoteSelectionSet->indexes[NoteSelectionSet->count++] = 0;
    // Any id other than -1 stands for a script in control, and the command must set it back to -1.
    ScriptControlId = 7;
    ASSERT_TRUE(ToolMenuCommand(kToolCommandNoteWaveform));
    EXPECT_EQ(ScriptControlId, -1) << "the script in control kept the view";
    EXPECT_TRUE(WaveformEditorShowing()) << "the selected note is not shown in the waveform panel";
    EXPECT_EQ(WaveformEditorExpanded, 1) << "the selected note must be shown at full strength";
    // The same command sent again takes the leaving path, which has to hide the panel and also
    // give up the copy of the note.
    ASSERT_TRUE(ToolMenuCommand(kToolCommandNoteWaveform));
    EXPECT_FALSE(WaveformEditorShowing()) << "leaving the mode kept the panel";
    EXPECT_EQ(WaveformEditorState.copy, nullptr) << "leaving the mode kept the note's copy";
}

TEST_F(ToolMenuCommands, TheEditMenusToolItemsReachTheCommands) {
    const MenuSelector* item = FindMenuSelector("menuToolsNoteWaveform:");
    ASSERT_NE(item, nullptr) << "the main menu has no note waveform tool";
    EXPECT_EQ(item->commandId, kToolCommandNoteWaveform);
    EXPECT_EQ(item->route, MenuActionRoute::Edit);
    // The selection is empty here, so this also shows that the mode can be entered without a note
    // to load.
    EditMenuCommand(item->commandId);
    EXPECT_EQ(EditMode, kEditModeWaveform) << "the menu item did not enter the waveform mode";
    EditMenuCommand(FindMenuSelector("menuToolsMoveResize:")->commandId);
    EXPECT_EQ(EditMode, kEditModeMoveResize) << "the move/resize item did not leave the waveform mode";
}
