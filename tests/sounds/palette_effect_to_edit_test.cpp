// What the palette gives the editing view for one note: the effect a double click opens (the picked one
// when the note holds it, else the first, which becomes picked; an empty list disarms the palette), and
// an entry applied to a single note carrying its sliders' value curves, a relative curve stretched over
// the note.
#include <gtest/gtest.h>

#include <vector>

#include "document/effects/palette_entry.h"
#include "palette_panel_fixture.h"
#include "document/effects/effect_entry.h"
#include "render/effects/effect_list_append.h"
#include "editor/effects/palette_effect_to_edit.h"
#include "sounds/palette_note_apply.h"

namespace {

class PaletteEffectToEdit : public PalettePanelFixture {};

TEST_F(PaletteEffectToEdit, TheEffectToEditIsThePickedOneElseTheFirst) {
    const EffectKey level = AddEffect(u"Level", 6);
    const EffectKey reverb = AddEffect(u"Reverb", 8);
    std::vector<EffectEntry> list(2);
    list[0].key = level;
    list[1].key = reverb;
    struct Row {
        const char* what;
        EffectKey picked;
        uint32_t pickedValue;
        uint16_t count;
        int32_t index;
        EffectKey pickedAfter;
        uint32_t valueAfter;
    };
    const Row rows[] = {
        {"the picked effect is in the list", reverb, 1, 2, 1, reverb, 1},
        {"nothing picked", kPaletteKeyNone, 1, 2, 0, level, 0},
        {"an empty list", reverb, 1, 0, -1, kPaletteKeyNone, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PaletteArmed = PaletteSelection{row.picked, kPaletteKeyNone, row.pickedValue, -1.0f};
        EXPECT_EQ(FindEffectToEdit(list.data(), row.count), row.index) << "the wrong effect was found";
        EXPECT_EQ(PaletteArmed.key, row.pickedAfter) << "the wrong effect is picked afterwards";
        EXPECT_EQ(PaletteArmed.valueIndex, row.valueAfter) << "the picked value slot is wrong afterwards";
    }
}

TEST_F(PaletteEffectToEdit, ANoteTakesTheEntrysValueCurveStretchedOverIt) {
    const EffectKey level = AddEffect(u"Level", 6);
    PaletteEntry* entry = Entry(level);
    ASSERT_TRUE(PaletteValueAppendPoint(entry, 0, 0.0f, -3.0f));
    ASSERT_TRUE(PaletteValueAppendPoint(entry, 0, 1.0f, -6.0f));
    entry->sliders[0].envelopeSpan = 1.0f;  // the curve's times are fractions of the effect's span
    ASSERT_TRUE(DLNoteApplyPaletteEffect(level, 2, track, 0));
    const DLNoteData* body = NoteAt(track, 2).part.body;  // 1.0 s to 1.4 s
    ASSERT_EQ(body->effectCount, 1u) << "the entry was not set on the note";
    const EffectEnvelope* envelope = body->effects[0].currentSlots[0].envelope;
    ASSERT_NE(envelope, nullptr) << "the entry's value curve did not reach the note";
    ASSERT_EQ(envelope->count, 2u);
    EXPECT_FLOAT_EQ(envelope->points[0].value, -3.0f);
    EXPECT_NEAR(envelope->points[1].time, 0.4f, 1e-5f) << "the relative curve was not stretched over the note";
    EXPECT_FLOAT_EQ(envelope->points[1].value, -6.0f);
    EXPECT_EQ(NoteAt(track, 0).part.body->effectCount, 0u) << "another note took the entry";
}

}  // namespace
