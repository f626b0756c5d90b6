// A layer row dragged from the Layers panel over the editing view: over a temporal effect box of a
// selected note it is taken and the time under the pointer shows in the status readout; away from the
// boxes it is not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/hover_status_texts.h"
#include "gui/layers_panel_clicks.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor_song_fixture.h"
#include "platform/system_string.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "saved_view_ranges.h"

namespace {

constexpr EffectKey kLevelKey = (uint64_t{42} << 32) | 6;
constexpr EffectKey kNoRowItem = kPaletteKeyNone;

class LayerRowDragOverEditor : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        ViewTimeRange[0] = 0.0f;
        ViewTimeRange[1] = 10.0f;
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        PaletteHover = {kNoRowItem, kNoRowItem, 0, -1.0f};
        PaletteArmed = {kLevelKey, kNoRowItem, 0, -1.0f};
        MakeNotes({{2.0f, 0.5f, false}});
        DLNoteData* body = NoteAt(0).part.body;
        float values[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
        ASSERT_EQ(EffectListAppend(kLevelKey, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                   values, true, -1.0f, -1.0f, -1.0f),
                  0);
        // The box spans the whole visible pitch range, so any row over the note's time is inside it.
        body->effects[0].bandBottom = static_cast<int16_t>(static_cast<uint16_t>(24 * 512));
        body->effects[0].bandTop = static_cast<int16_t>(static_cast<uint16_t>(97 * 512));
        Select({0});
        EndTemporalEffectEdit(true);
        ClearStatusReadout();
    }
    void TearDown() override {
        EndTemporalEffectEdit(true);
        PaletteHover = PaletteArmed = {kNoRowItem, kNoRowItem, 0, -1.0f};
        ClearStatusReadout();
        EditorSong::TearDown();
    }
    // The view point of a time, on the row of the middle of the axis.
    static int32_t XAt(double t) { return static_cast<int32_t>(t * 128.0) + MainAreaLeft(true) - 1; }
    static int32_t MiddleRow() { return ViewTopMargin + PitchAxisLayout().height / 2; }

private:
    SavedViewRanges savedRanges;  // put back after the fixture's own tear-down
};

TEST_F(LayerRowDragOverEditor, ABoxUnderThePointerTakesTheRowAndShowsTheTime) {
    EXPECT_FALSE(LayerDragOverEditor(XAt(5.0), MiddleRow())) << "a drag away from every box was taken";
    EXPECT_EQ(HoverReadout.firstValue[0], u'\0') << "a drag away from the boxes wrote a time";
    EXPECT_TRUE(LayerDragOverEditor(XAt(2.25), MiddleRow())) << "a drag over a note's effect box was not taken";
    EXPECT_EQ(WideToUtf8(HoverReadout.firstValue), "0:02.25") << "the time under the pointer is not shown";
}

}  // namespace
