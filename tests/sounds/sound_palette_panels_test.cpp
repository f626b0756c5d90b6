// The Sound Palette's panels built from the table on a fixture track: sounds grouped under their
// category Fep (a closed Fep's sounds left out), combos with their steps, the readings of the selection
// (averages, mark colours, the first 1024 notes), the scroll to a newly placed entry once, the Loops
// panel and help ids in MIDI-learn mode, and the icon textures.
#include <gtest/gtest.h>

#include "palette_panel_fixture.h"
#include "gui/skin_textures.h"
#include "sounds/effect_type_constants.h"
#include "sounds/palette_slider_values.h"
#include "sounds/palette_steps.h"

namespace {

using PalettePanels = PalettePanelFixture;

std::u16string ButtonText(const PanelItem& row) {
    for (const PanelEntry& entry : row.entries) {
        if (entry.kind == kEntryButton) return std::get<PanelTextPayload>(entry.payload).text;
    }
    return u"";
}

TEST_F(PalettePanels, SoundsAreGroupedUnderTheirListedCategoryFeps) {
    const uint32_t kicks = AddCategoryFep(u"#Kicks#");
    const uint32_t snares = AddCategoryFep(u"#Snares#");
    AddSounds(kicks, 12, 100);
    AddSounds(999999, 2, 200);  // a category Fep that was closed
    AddSounds(snares, 3, 300);
    AddEffect(u"Level", 6);  // another panel's entry
    Build(7);
    const std::vector<PanelItem>& rows = Rows(7);
    ASSERT_EQ(rows.size(), 2u) << "the Sounds panel should show one row per listed category Fep";
    const struct {
        uint32_t fepId;
        const char16_t* name;
        size_t sounds;
    } expected[] = {{kicks, u"Kicks", 12}, {snares, u"Snares", 3}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i].type, kPaletteGroupRow);
        EXPECT_EQ(rows[i].id, expected[i].fepId) << "a group row should name its category Fep";
        EXPECT_EQ(ButtonText(rows[i]), expected[i].name) << "the group's name should drop the category marks";
        ASSERT_EQ(rows[i].children.size(), expected[i].sounds) << "every sound of the run belongs to its group";
        EXPECT_EQ(rows[i].children[0].type, kPaletteItemRow);
    }
    EXPECT_EQ(PaletteGroupName(u"]Hip Hop["), u"Hip Hop");
}

TEST_F(PalettePanels, ACombosStepsAreItsChildRowsUnderItsExpandControl) {
    const EffectKey level = AddEffect(u"Level", 6);
    const EffectKey combo = MakePaletteKey(240, 0, PaletteNewComboId());
    PaletteEntry* entry = DLAddPaletteEntry(u"Mix", 0, 0, combo, 0, 2, 2, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(PaletteEntryAddStep(entry, u"Level", 1, 0, level, 0, -1), nullptr);
    Build(2);
    const std::vector<PanelItem>& rows = Rows(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entries.size(), 1u) << "a plain entry is its sliders only";
    const PanelItem& comboRow = rows[1];
    ASSERT_FALSE(comboRow.entries.empty());
    EXPECT_EQ(comboRow.entries[0].controlId, kPaletteComboHeaderControl) << "a combo's row leads with its expander";
    ASSERT_EQ(comboRow.children.size(), 1u);
    EXPECT_EQ(comboRow.children[0].entries[0].kind, kEntrySpacer) << "a step row is indented";
    EXPECT_NE(Slider(comboRow.children[0], 0), nullptr);
}

TEST_F(PalettePanels, ReadingsAverageTheSelectedNotesAndMarkWithTheirLayersColour) {
    const EffectKey level = AddEffect(u"Level", 6);
    const EffectKey reverb = AddEffect(u"Reverb", 8);
    SetNoteEffect(0, level, 6.0f);   // a red-layer note
    SetNoteEffect(1, level, 12.0f);  // a blue-layer note
    Select({0, 1});
    Build(2);
    PaletteRefreshReadings(true);
    const PaletteEntry* entry = Entry(level);
    float nine[3] = {9.0f, 0.0f, 0.0f};
    EXPECT_NEAR(entry->sliders[0].position, PaletteValueToPosition(nullptr, entry, 0, false, nine, true), 1e-4f)
        << "+6 and +12 dB should read as +9 dB";
    const RGBColor mark = entry->sliders[0].markColour;
    EXPECT_EQ((std::vector<uint32_t>{RGBColorRed8(mark), RGBColorGreen8(mark), RGBColorBlue8(mark)}),
              (std::vector<uint32_t>{100, 0, 50}))
        << "the mark should mix the two layers' colours";
    const PanelSliderPayload* row = Slider(Rows(2)[0], 0);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->value, entry->sliders[0].position) << "the panel row should show the reading";
    const PaletteEntry* other = Entry(reverb);
    EXPECT_EQ(other->sliders[0].position, other->sliders[0].neutral) << "an effect the selection lacks reads neutral";
    EXPECT_FALSE(RGBColorIsSet(other->sliders[0].markColour)) << "an effect the selection lacks has no mark";
}

TEST_F(PalettePanels, OnlyTheFirst1024SelectedNotesAreRead) {
    const EffectKey level = AddEffect(u"Level", 6);
    FixtureTrack many;
    many.layers = {{0, 0}};
    for (uint32_t i = 0; i < 2000; ++i) many.notes.push_back(FixtureNote{0.01f * i, 0.01f * i + 0.005f});
    track = AddTrack(many, true);
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 2000; ++i) {
        SetNoteEffect(i, level, i < 1024 ? 6.0f : 12.0f);
        all.push_back(i);
    }
    Select(all);
    PaletteRefreshReadings(true);
    const PaletteEntry* entry = Entry(level);
    float six[3] = {6.0f, 0.0f, 0.0f};
    EXPECT_NEAR(entry->sliders[0].position, PaletteValueToPosition(nullptr, entry, 0, false, six, true), 1e-4f)
        << "notes after the 1024th should not count";
}

TEST_F(PalettePanels, ANewlyPlacedEntryIsScrolledToOnce) {
    AddEffect(u"Level", 6);
    const EffectKey placed = AddEffect(u"Pan", 7);
    Entry(placed)->flags |= kPaletteNewlyPlaced;
    EXPECT_EQ(Build(2), static_cast<int64_t>(placed)) << "the first build should scroll to the new entry";
    EXPECT_EQ(Build(2), kPaletteNoScroll) << "a second build should not scroll again";
}

TEST_F(PalettePanels, MidiLearnMakesTheLoopsPanelUnusableAndRowsAssignPitches) {
    const EffectKey level = AddEffect(u"Level", 6);
    for (const uint32_t mode : {0u, 2u}) {
        SCOPED_TRACE(mode);
        MidiLearnMode = mode;
        Build(2);
        Build(8);
        const bool inactive = (GetPanelById(8)->flags & kPanelInactive) != 0;
        EXPECT_EQ(inactive, mode != 0) << "the Loops panel is unusable exactly in MIDI-learn mode";
        const PanelEntry* slider = nullptr;
        for (const PanelEntry& entry : Rows(2)[0].entries) {
            if (entry.kind == kEntrySlider) slider = &entry;
        }
        ASSERT_NE(slider, nullptr);
        const std::u16string help = mode != 0 ? u"PANEL_EFFECTS_SLIDER_ASSIGNPITCH" : DLEffectHelpId(EffectKeyType(level));
        EXPECT_EQ(slider->label, help) << "wrong help id for the slider row";
    }
}

TEST_F(PalettePanels, IconIndexesOutside1To26HaveNoTexture) {
    uint32_t* slot = SkinTextureSlot("MakeLouder.png");
    ASSERT_NE(slot, nullptr);
    const uint32_t saved = *slot;
    *slot = 77;
    EXPECT_EQ(PaletteIconTexture(1), 77u) << "icon 1 is MakeLouder";
    EXPECT_EQ(PaletteIconTexture(0), 0u);
    EXPECT_EQ(PaletteIconTexture(27), 0u);
    *slot = saved;
}

}  // namespace
