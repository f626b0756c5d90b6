// An Option stroke in the note waveform editor stores exactly one undo step for the selected note, at
// the press, however many points the stroke then draws; undoing it gives the note its values back.
#include <gtest/gtest.h>

#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_waveform_editor.h"
#include "platform/fixture_key_state.h"
#include "platform/key_codes.h"
#include "platform/window_calls.h"
#include "editor/undo_commands.h"
#include "storage/undo_fixture.h"

// Drives the waveform editor through its own entry points: the fixture sets the view bounds and
// edit mode, and the test selects and shows a note, draws once, presses, drags and undoes. The
// editor keeps its state in globals, so SetUp saves the bounds and mode, and TearDown ends the
// drag and resets the editor before putting them back. The base fixture is set up first and torn
// down last.
class WaveformStrokeUndo : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        savedBounds = StoredViewBounds;
        StoredViewBounds = Rect32{0, 0, 800, 1280};
        savedMode = EditMode;
        EditMode = kEditModeWaveform;
        WaveformEditorReset();
    }
    void TearDown() override {
        DragAction = kDragNone;
        WaveformEditorReset();
        EditMode = savedMode;
        StoredViewBounds = savedBounds;
        UndoFixture::TearDown();
    }

private:
    Rect32 savedBounds{};
    uint32_t savedMode = 4;
};

TEST_F(WaveformStrokeUndo, AStrokeStoresOneStepAtItsPressThatUndoTakesBack) {
    const int32_t track = MakeSong(1);
    DLTrackTablesOf(&DLTracks[track]);
    DLTracks[track].layerCount = 1;
    DLTracks[track].startTime = 20.0;
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->count = 1;
    ShowNoteWaveform(&NoteAt(0), true);
    ASSERT_TRUE(WaveformEditorShowing()) << "the fixture's note was not loaded";
    uint32_t placed = 0;
    DrawNoteWaveform(&placed, Rect32{0, 0, 800, 1280}, WaveformEditorRect.left, 128.0);
    FixtureKeyState keys;
    keys.Hold({kVirtualKeyOption});
    WaveformHoverHarmonic = 0;
    const float before = NoteDataHarmonicAmplitude(NoteAt(0).part.body, 0, 2, 0);
    // Counted just before the press, so steps that building the song may have stored don't matter.
    const int32_t steps = History().count;
    const int32_t y = (WaveformEditorRect.top + WaveformEditorRect.bottom) / 2;
    WaveformEditorMouse(WaveformEditorRect.left + 2, y, false);
    // Four drag points, at dx 4, 8, 12 and 16, each 4 further right and 4 higher; together they
    // must add no step beyond the press.
    for (int32_t dx = 4; dx < 20; dx += 4) WaveformEditorMouse(WaveformEditorRect.left + dx, y - dx, true);
    EXPECT_EQ(History().count, steps + 1) << "a stroke did not store exactly one undo step";
    EXPECT_NE(NoteDataHarmonicAmplitude(NoteAt(0).part.body, 0, 2, 0), before) << "the stroke changed nothing";
    DragAction = kDragNone;  // the button is released: the stroke ends
    WaveformEditorReset();
    UndoCommand(0);
    // The body is fetched again through NoteAt, so the check doesn't need the old pointer to
    // survive the undo.
    EXPECT_EQ(NoteDataHarmonicAmplitude(NoteAt(0).part.body, 0, 2, 0), before) << "undo did not take the stroke back";
}
