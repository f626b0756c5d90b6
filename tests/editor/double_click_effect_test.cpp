// Double clicks and effect boxes in the editing view, pressed as the view's press handler receives
// them: a double click on a note opens its effect for editing (the picked one when the note holds it,
// else its first, which becomes picked) as the only listed box, and a double click over a shown effect
// box stays with the box instead of selecting the bar under it.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/view/view_geometry.h"
#include "document/notes/note_data.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "gui/main_view_press.h"
#include "editor_song_fixture.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "platform/window_calls.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "document/effects/palette_table.h"
#include "storage/fep_list_lookup.h"
#include "saved_view_ranges.h"

namespace {

const EffectKey kLevel = MakePaletteKey(kEffectLevel, 0, 1);
const EffectKey kReverb = MakePaletteKey(kEffectReverb, 0, 2);
constexpr EffectKey kNoItem = kPaletteKeyNone;

class DoubleClickEffects : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        ViewTimeRange[0] = 0.0f;
        ViewTimeRange[1] = 7.0f;
        // Box bands read as note numbers.
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        LastDoubleClick = DoubleClickPlace{0, 0, 0};
        DLFreeSoundPalette();
        ASSERT_NE(DLAddPaletteEntry(u"Level", 1, 0, kLevel, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
        ASSERT_NE(DLAddPaletteEntry(u"Reverb", 1, 0, kReverb, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter),
                  nullptr);
        PaletteHover = PaletteArmed = PaletteSelection{kNoItem, kNoItem, 0, -1.0f};
        EndTemporalEffectEdit(true);

        // Three notes (start i, 0.8 s long, 220 Hz); the middle one carries Level then Reverb.
        MakeNotes({{1.0f, 0.8f, false}, {2.0f, 0.8f, false}, {3.0f, 0.8f, false}});
        DLTrack& track = DLTracks[DLCurrentTrack];
        DLNoteData* body = track.noteLists[0].notes[1].part.body;
        for (const EffectKey key : {kLevel, kReverb}) {
            float values[kEffectValueSlotLimit] = {key == kLevel ? -6.0f : 20.0f, EffectValueUnset};
            ASSERT_GE(EffectListAppend(key, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                       values, true, -1.0f, -1.0f, -1.0f),
                      0);
        }
        for (uint16_t i = 0; i < body->effectCount; ++i) {
            body->effects[i].bandBottom = static_cast<int16_t>(50 * 512);
            body->effects[i].bandTop = static_cast<int16_t>(64 * 512);
        }
    }
    void TearDown() override {
        EndTemporalEffectEdit(true);
        PaletteHover = PaletteArmed = PaletteSelection{kNoItem, kNoItem, 0, -1.0f};
        DLFreeSoundPalette();
        EditorSong::TearDown();
    }

    static void Press(uint32_t kind, float t, float f = 220.0f) {
        const PressRecord r{XAt(t), -YAt(f), kind, -1};
        EditorOnMouseDown(&r, kMainViewKind);
    }

private:
    SavedViewRanges savedRanges;  // put back after the fixture's own tear-down
};

TEST_F(DoubleClickEffects, ADoubleClickOnANoteOpensItsEffect) {
    struct Row {
        const char* what;
        EffectKey picked;
        uint32_t index;
    };
    for (const Row& row : {Row{"Reverb picked", kReverb, 1}, Row{"nothing picked", kNoItem, 0}}) {
        SCOPED_TRACE(row.what);
        EndTemporalEffectEdit(true);
        PaletteArmed = PaletteSelection{row.picked, kNoItem, 0, -1.0f};
        Press(PressDoubleClick, 2.4f);
        ASSERT_EQ(TemporalEffectPointList.count, 1u) << "the note's effect was not opened";
        const TemporalEffectPoint& opened = TemporalEffectPointList.points[0];
        EXPECT_EQ(opened.noteIndex, 1) << "another note's effect was opened";
        EXPECT_EQ(opened.effectIndex, row.index) << "the wrong effect of the note was opened";
        EXPECT_EQ(PaletteArmed.key, row.index == 1 ? kReverb : kLevel) << "the opened effect is not the picked one";
    }
}

TEST_F(DoubleClickEffects, ADoubleClickOverAShownBoxKeepsTheSelection) {
    Press(PressButtonDown, 2.4f);
    ASSERT_EQ(NoteSelectionSet->count, 1u) << "the fixture's press did not select the note";
    PaletteArmed = PaletteSelection{kLevel, kNoItem, 0, -1.0f};
    Press(PressDoubleClick, 2.4f);
    EXPECT_EQ(NoteSelectionSet->count, 1u) << "the double click over the box dropped the note's selection";
    EXPECT_NE(NoteSelectionSet->end, 4.0f) << "the double click over the box selected the bar";
}

}  // namespace
