// The note waveform editor: loading a note (one shared scale, a body-less note leaving the panel empty),
// picking harmonics with Command and Shift, Option strokes written into the copy and the note with
// interpolated values (also backwards), held below the top of the amplitude range, marking the note for
// re-rendering, and the panel's quads in the frame's batch.
#include <gtest/gtest.h>

#include <vector>

#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_set.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_waveform_editor.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "note_image_fixture.h"
#include "platform/fixture_key_state.h"
#include "platform/key_codes.h"

class NoteWaveformEditor : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        // The mode is assigned directly, so nothing that SetEditMode does on a change runs during
        // setup.
        savedMode = EditMode;
        EditMode = kEditModeWaveform;
        WaveformEditorReset();
    }
    void TearDown() override {
        // The editor state, the mode and the drag action are globals. The tests leave them
        // changed, for example with a waveform drag begun or another mode set, so each is put back
        // here.
        WaveformEditorReset();
        EditMode = savedMode;
        DragAction = kDragNone;
        NoteImageTrack::TearDown();
    }

    // A note of 20 frames with three harmonics of one layer: harmonic k at amplitude 1000 (k + 1).
    static DLNote& AddThreeHarmonicNote() {
        BodyPtr body = MakeBody(20, {1, 1, 1}, false, 0.01f, 220.0f);
        body->id = NoteDataIdCounter++;
        for (uint32_t k = 0; k < 3; ++k) {
            // Amplitudes are 1000, 2000 and 3000, which makes harmonic index 2 the loudest.
            for (int32_t t = 0; t < 20; ++t) body->harmonics[k]->amplitude[t] = static_cast<uint16_t>(1000 * (k + 1));
            for (int32_t t = 0; t < 20; ++t) body->harmonics[k]->frequency[t] = 220.0f * static_cast<float>(k + 1);
        }
        return AddNote(std::move(body), 0.0f);
    }

    // The y of a point value units above band h's base.
    static int32_t YFor(uint32_t h, float value) {
        // Needs a loaded note, since the copy and its scale are read. Bands are stacked upwards
        // from the panel's bottom with harmonic 0 lowest. With three harmonics and a scale of
        // 3600, a value of 3000 lies five sixths of the way up its band.
        const DLNoteData* body = WaveformEditorState.copy->part.body;
        const float panel = static_cast<float>(WaveformEditorRect.bottom - WaveformEditorRect.top);
        const float height = panel / body->harmonicCount;
        const float scale = WaveformEditorState.harmonicScale[h];
        return WaveformEditorRect.bottom - static_cast<int32_t>(height * h + 0.5f) -
               static_cast<int32_t>(value / scale * height + 0.5f);
    }

    // The x of body frame f on the panel at the view's zoom.
    static int32_t XFor(int32_t f) {
        // The extra pixel puts the point inside the frame's column after truncation. At zoom 4 a
        // frame is 1.28 pixels wide: frame 12 starts at 15.36, and x 15 would still fall in frame
        // 11, while 16 / 1.28 = 12.5 falls in frame 12.
        return WaveformEditorRect.left + static_cast<int32_t>(static_cast<float>(f) * 0.01f * ViewZoomX * 32.0f) + 1;
    }

private:
    uint32_t savedMode = 4;
};

TEST_F(NoteWaveformEditor, LoadingGivesEveryBandTheLoudestHarmonicsScale) {
    DLNote& note = AddThreeHarmonicNote();
    ShowNoteWaveform(&note, true);
    ASSERT_TRUE(WaveformEditorShowing()) << "the note was not loaded";
    EXPECT_EQ(WaveformEditorState.source, &note) << "the editor does not point at the shown note";
    // The copy must own a body of its own.
    EXPECT_NE(WaveformEditorState.copy->part.body, note.part.body) << "the editor draws on the note's own body";
    // The shared scale is the loudest harmonic's amplitude with a fifth of headroom above it.
    const float loudest = NoteDataHarmonicAmplitude(WaveformEditorState.copy->part.body, 2, 0, kAllLayers) * 1.2f;
    // The loop runs over all kWaveformHarmonics bands, so those beyond the note's three harmonics
    // must be filled in too.
    for (uint32_t h = 0; h < kWaveformHarmonics; ++h) {
        EXPECT_FLOAT_EQ(WaveformEditorState.harmonicScale[h], loudest) << "band " << h << " has a scale of its own";
    }
    for (uint32_t h = 0; h < kWaveformHarmonics; ++h) {
        EXPECT_EQ(WaveformEditorState.harmonicSelected[h], 1) << "harmonic " << h << " was not selected on loading";
    }
    EXPECT_LT(WaveformEditorRect.top, WaveformEditorRect.bottom) << "the panel has no height";
}

TEST_F(NoteWaveformEditor, ANoteWithoutABodyLeavesThePanelEmptyAndTheLockFree) {
    DLNote bodiless{};
    DLNoteInit(&bodiless, 1);
    ShowNoteWaveform(&bodiless, true);
    EXPECT_FALSE(WaveformEditorShowing()) << "a note without a body was shown";
    EXPECT_EQ(WaveformEditorState.copy, nullptr) << "a copy was kept for a note without a body";
    // A wait of 0 tests the lock without blocking. A result of 0 means that it was taken here, so
    // it has to be released again.
    EXPECT_EQ(WaitForMutex(&NoteImageCacheMutex, 0), 0) << "the image cache's lock was left held";
    ReleaseMutex(&NoteImageCacheMutex);
    // The reverse case: this note has a body, but the mode is wrong, so again no copy may be made.
    EditMode = kEditModeMoveResize;
    DLNote& note = AddThreeHarmonicNote();
    ShowNoteWaveform(&note, true);
    EXPECT_EQ(WaveformEditorState.copy, nullptr) << "a note was loaded outside waveform mode";
}

TEST_F(NoteWaveformEditor, CommandAndShiftPickTheMultiplesOfTheHarmonic) {
    // 48 harmonics of one layer each give the multiples in the last row room to run up to index
    // 47.
    BodyPtr body = MakeBody(4, std::vector<uint8_t>(48, 1), false, 0.01f, 100.0f);
    body->id = NoteDataIdCounter++;
    DLNote& note = AddNote(std::move(body), 0.0f);
    ShowNoteWaveform(&note, true);
    ASSERT_TRUE(WaveformEditorShowing());
    FixtureKeyState keys;
    struct Row {
        const char* name;
        std::vector<int32_t> held;
        int32_t band;
        std::vector<int32_t> selected;
    };
    // The rows build on each other, because selection and anchor carry over. Loading selected
    // everything, so the plain click also has to clear. Shift at 9 then adds 7 to 9 from the
    // anchor left at 7. Band 2 is the third harmonic, whose multiples 3, 6 to 48 have the indexes
    // 2, 5 to 47; bands 4, 7 and 9 drop out.
    const Row kRows[] = {
        {"a plain click picks the band", {}, 4, {4}},
        {"Command adds a band", {kVirtualKeyCommand}, 7, {4, 7}},
        {"Shift picks from the anchor", {kVirtualKeyShift}, 9, {4, 7, 8, 9}},
        {"Command and Shift pick the multiples", {kVirtualKeyCommand, kVirtualKeyShift}, 2,
         {2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35, 38, 41, 44, 47}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        keys.held = std::set<int32_t>(row.held.begin(), row.held.end());
        // The click takes its band from the hover harmonic, so the pointer position can stay at 0,
        // 0 for every row.
        WaveformHoverHarmonic = row.band;
        EXPECT_TRUE(WaveformEditorClick(0, 0));
        std::vector<int32_t> picked;
        for (int32_t h = 0; h < 48; ++h) {
            if (WaveformEditorState.harmonicSelected[h] != 0) picked.push_back(h);
        }
        EXPECT_EQ(picked, row.selected) << "the wrong harmonics are selected";
        EXPECT_EQ(WaveformAnchorHarmonic, row.band) << "the anchor did not move to the clicked band";
    }
}

TEST_F(NoteWaveformEditor, OptionStrokesWriteInterpolatedValuesIntoTheCopyAndTheNote) {
    DLNote& note = AddThreeHarmonicNote();
    ShowNoteWaveform(&note, true);
    ASSERT_TRUE(WaveformEditorShowing());
    uint32_t placed = 0;
    // XFor and YFor read the panel's rectangle, so the panel is placed for this view before any
    // point is computed.
    DrawNoteWaveform(&placed, Rect32{0, 0, 800, 1280}, MainAreaLeft(false), ViewZoomX * 32.0);
    FixtureKeyState keys;
    keys.Hold({kVirtualKeyOption});
    // Cleared after loading and drawing, so that the refresh flag checked below can only come from
    // the stroke.
    note.part.body->flags = 0;
    WaveformHoverHarmonic = 0;
    // A stroke from frame 12 at 3000 backwards to frame 8 at 1000.
    WaveformEditorMouse(XFor(12), YFor(0, 3000.0f), false);
    EXPECT_EQ(DragAction, kDragNoteWaveform) << "the press did not start the waveform drag";
    // False as the last argument starts a stroke at the point; true continues it from the previous
    // point.
    WaveformEditorMouse(XFor(8), YFor(0, 1000.0f), true);
    const DLNoteData* copy = WaveformEditorState.copy->part.body;
    // Frames of the copy are counted from its firstFrame, while the note's own body is read at f
    // directly.
    const int32_t first = copy->firstFrame;
    const float drawn12 = NoteDataHarmonicAmplitude(copy, 0, first + 12, 0);
    const float drawn8 = NoteDataHarmonicAmplitude(copy, 0, first + 8, 0);
    // The pointer sits on whole pixels, each worth many amplitude units, so the value read back is
    // only near the one asked for.
    EXPECT_NEAR(drawn12, 3000.0f, 60.0f) << "the press did not write its value";
    EXPECT_NEAR(drawn8, 1000.0f, 60.0f) << "the stroke's end did not get its value";
    for (int32_t f = 9; f < 12; ++f) {
        const float v = NoteDataHarmonicAmplitude(copy, 0, first + f, 0);
        // The weight runs backwards from frame 12: between 3000 and 1000, frame 11 gets about 2500
        // and frame 9 about 1500. Starting from the values really drawn takes the pixel rounding
        // out and allows a tolerance of 1.
        const float expected = drawn12 + (drawn8 - drawn12) * static_cast<float>(12 - f) / 4.0f;
        EXPECT_NEAR(v, expected, 1.0f) << "frame " << f << " between the points is not interpolated";
        EXPECT_EQ(NoteDataHarmonicAmplitude(note.part.body, 0, f, 0), v) << "the note itself did not get frame " << f;
    }
    EXPECT_EQ(NoteDataHarmonicAmplitude(copy, 0, first + 13, 0), 1000.0f) << "a frame outside the stroke changed";
    EXPECT_NE(note.part.body->flags & kNoteDataRefreshRender, 0) << "the stroke left the old rendering to play";

    // Near the top of a band the value stops at the top of the amplitude range.
    WaveformEditorState.harmonicScale[0] = 100000.0f;
    // A new press, so frame 3 is not connected to the stroke that ended at frame 8. The hover
    // harmonic is still 0, so the panel's top, three bands up, asks band 0 for about 300000.
    WaveformEditorMouse(XFor(3), WaveformEditorRect.top, false);
    EXPECT_EQ(NoteDataHarmonicAmplitude(WaveformEditorState.copy->part.body, 0, first + 3, 0), 32767.0f)
        << "a stroke passed the top of the amplitude range";
}

TEST_F(NoteWaveformEditor, TheFrameBatchGetsThePanelAndOneBarPerFrameAndRow) {
    DLNote& note = AddThreeHarmonicNote();
    ShowNoteWaveform(&note, true);
    ASSERT_TRUE(WaveformEditorShowing());
    // Swapped only after the ASSERT above, whose early return would otherwise leave the global
    // batch replaced.
    std::unique_ptr<GuiVertex[]> saved = std::move(GuiVertexBatch);
    GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
    uint32_t count = 0;
    // Each quad is four vertices: 1 + 3 * 2 * 20 = 121 quads make 484 vertices.
    DrawNoteWaveform(&count, Rect32{0, 0, 800, 1280}, MainAreaLeft(false), ViewZoomX * 32.0);
    // The background, then per harmonic a sum row and one layer row of 20 frames each.
    EXPECT_EQ(count, 4u * (1 + 3 * 2 * 20)) << "the panel drew the wrong number of quads";
    // The background is appended first, so vertex 0 belongs to it.
    EXPECT_EQ(GuiVertexBatch[0].alpha, 224) << "the expanded panel's background is not alpha 224";
    EXPECT_EQ(WaveformEditorRect.left, MainAreaLeft(false)) << "the panel does not start at the note";
    GuiVertexBatch = std::move(saved);
    EditMode = kEditModeMoveResize;
    count = 0;
    DrawNoteWaveform(&count, Rect32{0, 0, 800, 1280}, MainAreaLeft(false), ViewZoomX * 32.0);
    EXPECT_EQ(count, 0u) << "the panel was drawn outside waveform mode";
}

TEST_F(NoteWaveformEditor, LeavingTheModeDropsTheCopyAndEveryImage) {
    DLNote& note = AddThreeHarmonicNote();
    ShowNoteWaveform(&note, true);
    ASSERT_TRUE(WaveformEditorShowing());
    // Goes through SetEditMode, because assigning EditMode would skip the clean-up under test.
    SetEditMode(kEditModeMoveResize, 0);
    EXPECT_EQ(EditMode, kEditModeMoveResize) << "another mode was not set";
    EXPECT_EQ(WaveformEditorState.copy, nullptr) << "leaving the mode kept the copy";
    EXPECT_EQ(ImageCount(), 0u);
}
