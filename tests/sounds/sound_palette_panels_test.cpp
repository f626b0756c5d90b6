// The Sound Palette's panels built from the table on a fixture track: sounds grouped under their
// category Fep (a closed Fep's sounds left out), combos with their steps, the readings of the selection
// (averages, mark colours, the first 1024 notes), the scroll to a newly placed entry once, the Loops
// panel and help ids in MIDI-learn mode, a chosen learn key enabling the rows and reading the effects
// placed on it, a layer bound to an audio input read from its recording list, a sound group's click
// placing its sounds on consecutive keys, and the icon textures.
#include <gtest/gtest.h>

#include "palette_panel_fixture.h"
#include "audio_io/input_layers/device_config_file.h"
#include "document/analysis/midi_learn_state.h"
#include "platform/key_state.h"
#include "sounds/palette_targets.h"
#include "sounds/sound_library.h"
#include "gui/sounds_panel_header_click.h"
#include "gui/toolkit/skin_textures.h"
#include "document/effect_type_constants.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_steps.h"

namespace {

using PalettePanels = PalettePanelFixture;

// Returns the text of the row's first button, and an empty string when there is none, so a row
// without a button fails the name comparison instead of stopping the test.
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
    // These two sounds name a Fep that was never listed. Of the 17 sounds added, 12 + 3 = 15 must
    // appear, and no third row may be made for the other two.
    AddSounds(999999, 2, 200);  // a category Fep that was closed
    AddSounds(snares, 3, 300);
    AddEffect(u"Level", 6);  // another panel's entry
    Build(7);
    const std::vector<PanelItem>& rows = Rows(7);
    // An assertion that ends the test is needed here because the loop below indexes rows[0] and
    // rows[1]; the child count is asserted for the same reason before children[0] is read.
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
    // Another pair of marks is tried on the name function directly. The space inside the name has
    // to survive.
    EXPECT_EQ(PaletteGroupName(u"]Hip Hop["), u"Hip Hop");
}

TEST_F(PalettePanels, ACombosStepsAreItsChildRowsUnderItsExpandControl) {
    const EffectKey level = AddEffect(u"Level", 6);
    // The combo gets a fresh id for its key, while its step below reuses the key of the Level
    // entry, so the step refers to an effect the palette already has.
    const EffectKey combo = MakePaletteKey(240, 0, PaletteNewComboId());
    PaletteEntry* entry = DLAddPaletteEntry(u"Mix", 0, 0, combo, 0, 2, 2, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(PaletteEntryAddStep(entry, u"Level", 1, 0, level, 0, -1), nullptr);
    Build(2);
    const std::vector<PanelItem>& rows = Rows(2);
    // Level was added first and the combo after the last entry, so rows[0] is the plain entry and
    // rows[1] the combo. The step adds no third top-level row, only a child.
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
    // The two values differ so that an average can be told from either one: (6 + 12) / 2 = 9.
    SetNoteEffect(0, level, 6.0f);   // a red-layer note
    SetNoteEffect(1, level, 12.0f);  // a blue-layer note
    Select({0, 1});
    Build(2);
    PaletteRefreshReadings(true);
    const PaletteEntry* entry = Entry(level);
    float nine[3] = {9.0f, 0.0f, 0.0f};
    // The expected position comes from the same conversion the palette uses, so the test fixes the
    // value shown and does not depend on the shape of the slider's scale.
    EXPECT_NEAR(entry->sliders[0].position, PaletteValueToPosition(nullptr, entry, 0, false, nine, true), 1e-4f)
        << "+6 and +12 dB should read as +9 dB";
    const RGBColor mark = entry->sliders[0].markColour;
    // The channels are compared as one vector so that a failure prints all three together. The
    // expected numbers depend on the layer colours the fixture sets up.
    EXPECT_EQ((std::vector<uint32_t>{RGBColorRed8(mark), RGBColorGreen8(mark), RGBColorBlue8(mark)}),
              (std::vector<uint32_t>{100, 0, 50}))
        << "the mark should mix the two layers' colours";
    // The rows were built before the refresh and are not built again, so the refresh itself has to
    // carry the reading into the existing row.
    const PanelSliderPayload* row = Slider(Rows(2)[0], 0);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->value, entry->sliders[0].position) << "the panel row should show the reading";
    const PaletteEntry* other = Entry(reverb);
    // Reverb is in the palette but on neither selected note. Its slider has to equal the neutral
    // position exactly, with no tolerance.
    EXPECT_EQ(other->sliders[0].position, other->sliders[0].neutral) << "an effect the selection lacks reads neutral";
    EXPECT_FALSE(RGBColorIsSet(other->sliders[0].markColour)) << "an effect the selection lacks has no mark";
}

TEST_F(PalettePanels, OnlyTheFirst1024SelectedNotesAreRead) {
    const EffectKey level = AddEffect(u"Level", 6);
    FixtureTrack many;
    many.layers = {{0, 0}};
    // Each note lasts 0.005 s and starts 0.01 s after the one before, so none overlap and the
    // index order is also the time order.
    for (uint32_t i = 0; i < 2000; ++i) many.notes.push_back(FixtureNote{0.01f * i, 0.01f * i + 0.005f});
    // The fixture's track index is moved to the new track before any effect is set, because the
    // note helpers below are given note indexes only.
    track = AddTrack(many, true);
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 2000; ++i) {
        // The values change exactly at the limit. Counting all 2000 notes would give (1024 * 6 +
        // 976 * 12) / 2000 = 8.93 dB, well away from the 6 dB expected below.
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
    // The flag is set by hand on the second entry, so a build that merely scrolled to the first
    // row would return the wrong key.
    Entry(placed)->flags |= kPaletteNewlyPlaced;
    EXPECT_EQ(Build(2), static_cast<int64_t>(placed)) << "the first build should scroll to the new entry";
    // Nothing is changed between the two builds, so the first one must have used up the request.
    EXPECT_EQ(Build(2), kPaletteNoScroll) << "a second build should not scroll again";
}

TEST_F(PalettePanels, MidiLearnMakesTheLoopsPanelUnusableAndRowsAssignPitches) {
    const EffectKey level = AddEffect(u"Level", 6);
    for (const uint32_t mode : {0u, 2u}) {
        SCOPED_TRACE(mode);
        MidiLearnMode = mode;
        // Both panels are built again after each mode change, since the inactive flag and the help
        // ids are read from the built panels.
        Build(2);
        Build(8);
        const bool inactive = (GetPanelById(8)->flags & kPanelInactive) != 0;
        EXPECT_EQ(inactive, mode != 0) << "the Loops panel is unusable exactly in MIDI-learn mode";
        const PanelEntry* slider = nullptr;
        for (const PanelEntry& entry : Rows(2)[0].entries) {
            // The loop does not stop at the first match, so the last slider of the row would win;
            // Level's row has just one.
            if (entry.kind == kEntrySlider) slider = &entry;
        }
        ASSERT_NE(slider, nullptr);
        const std::u16string help = mode != 0 ? u"PANEL_EFFECTS_SLIDER_ASSIGNPITCH" : DLEffectHelpId(EffectKeyType(level));
        EXPECT_EQ(slider->label, help) << "wrong help id for the slider row";
    }
}

// The first slider decides for the row. A row with no slider counts as enabled, so only an
// expectation of true also proves that a slider is there.
bool Disabled(const PanelItem& row) {
    for (const PanelEntry& entry : row.entries) {
        if (entry.kind == kEntrySlider) return (entry.flags & kPaletteRowDisabled) != 0;
    }
    return false;
}

// The result points into the row's own entries, so it has to be fetched again after each Build; it
// is null when the group has no button.
const PanelEntry* GroupButton(const PanelItem& group) {
    for (const PanelEntry& entry : group.entries) {
        if (entry.kind == kEntryButton) return &entry;
    }
    return nullptr;
}

TEST_F(PalettePanels, AChosenLearnKeyEnablesTheRowsAndReadsWhatTheKeyPlaces) {
    const EffectKey level = AddEffect(u"Level", 6);
    const uint32_t fep = AddCategoryFep(u"#Kicks#");
    AddSounds(fep, 2, 500);
    InputDevice& keys = AddMidiDevice();
    const float six[3] = {6.0f, 0.0f, 0.0f};
    // Level is +6 dB on key 60 and +12 dB on the selected note, so the position read later tells
    // which of the two was used.
    ASSERT_TRUE(DLSetKeyEffect(&keys, 0, 60, level, six, 1));
    Select({0});
    SetNoteEffect(0, level, 12.0f);

    // A pitch of -1 puts the palette in learn mode with the device known but no key chosen.
    LearnKey(&keys, -1);
    Build(2);
    Build(7);
    EXPECT_TRUE(Disabled(Rows(2)[0])) << "with no key chosen the rows have nothing to place";
    ASSERT_NE(GroupButton(Rows(7)[0]), nullptr);
    EXPECT_EQ(GroupButton(Rows(7)[0])->label, u"PANEL_SOUNDS_PALETTE");
    PaletteRefreshReadings(true);
    // This pointer is used until the end of the test, which adds no further palette entries after
    // taking it.
    const PaletteEntry* entry = Entry(level);
    EXPECT_EQ(entry->sliders[0].position, entry->sliders[0].neutral)
        << "learning without a key should not read the selected notes";

    LearnKey(&keys, 60);
    // The disabled flags and button labels are set while building, so both panels are rebuilt once
    // the key is chosen; the readings need their own refresh.
    Build(2);
    Build(7);
    EXPECT_FALSE(Disabled(Rows(2)[0])) << "a chosen key enables the rows";
    EXPECT_EQ(GroupButton(Rows(7)[0])->label, u"PANEL_SOUNDS_PALETTE_ASSIGNPITCH")
        << "a sound group assigns pitches while a key is chosen";
    PaletteRefreshReadings(true);
    EXPECT_NEAR(entry->sliders[0].position, PaletteValueToPosition(nullptr, entry, 0, false, six, true), 1e-4f)
        << "the Level row should read the +6 dB the key places, not the note's +12 dB";
    EXPECT_TRUE(RGBColorIsSet(entry->sliders[0].markColour)) << "an effect on the key is marked";
    const PanelSliderPayload* row = Slider(Rows(2)[0], 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->toolTip, DeviceKeyName(60)) << "the Level row should name the key that places it";

    // The slider still shows +6 dB from key 60, so this also checks that a refresh puts an old
    // reading back to neutral. No build is needed for that.
    LearnKey(&keys, 61);
    PaletteRefreshReadings(true);
    EXPECT_EQ(entry->sliders[0].position, entry->sliders[0].neutral) << "another key places no Level";
}

TEST_F(PalettePanels, ASelectedLayerReadsTheEffectListOfItsInputsKind) {
    const EffectKey level = AddEffect(u"Level", 6);
    // The audio input is entered in the device table by hand and given a new id, which the layer
    // can then name in its settingWord.
    InputDevice& microphone = InputDeviceTable[InputDeviceCount++];
    microphone.source.kind = kInputKindAudio;
    microphone.source.deviceId = DLNewInputDeviceId();
    InputDevice& keys = AddMidiDevice();
    // The palette acts on the selected layer: nothing selected and the range switch clear.
    const uint8_t savedSwitch = SoundToolsRangeSwitch;
    SoundToolsRangeSwitch = 0;
    DLLayer& layer = DLTrackTablesOf(&DLTracks[track])->layers[0];
    layer.flags |= kLayerSelected;
    // Without this condition the refresh would not look at the layer at all, and the cases that
    // expect neutral would pass for the wrong reason.
    ASSERT_FALSE(PaletteToolsFree()) << "the fixture should make the palette act on layers";
    // The layer lists borrow the +6 dB entry of an unselected note (given back before the note goes).
    SetNoteEffect(1, level, 6.0f);
    EffectEntry effect = NoteAt(track, 1).part.body->effects[0];
    float six[3] = {6.0f, 0.0f, 0.0f};
    const PaletteEntry* entry = Entry(level);
    const float placed = PaletteValueToPosition(nullptr, entry, 0, false, six, true);
    struct Case {
        uint32_t list;      // the list that carries +6 dB: 0 MIDI or none, 1 recording
        uint32_t deviceId;  // the layer's input
        bool reads;
    };
    // Each list is tried with a matching and a non-matching input. Code that took list 0 every
    // time would pass the first two cases and fail the third; id 0 stands for no input and goes
    // with list 0.
    const Case cases[] = {{0, 0, true},
                          {0, keys.source.deviceId, true},
                          {0, microphone.source.deviceId, false},
                          {1, microphone.source.deviceId, true},
                          {1, keys.source.deviceId, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " device " << c.deviceId);
        layer.effectLists[c.list].entries = &effect;
        layer.effectLists[c.list].count = 1;
        layer.settingWord = c.deviceId;
        PaletteRefreshReadings(true);
        if (c.reads) {
            EXPECT_NEAR(entry->sliders[0].position, placed, 1e-4f) << "the layer's own list was not read";
        } else {
            EXPECT_EQ(entry->sliders[0].position, entry->sliders[0].neutral) << "the list of the other kind was read";
        }
        // The list points at a local variable, so it is detached before the fixture can free the
        // layer. A list 0 left filled would also spoil the last case, where a MIDI input must find
        // nothing.
        layer.effectLists[c.list].entries = nullptr;
        layer.effectLists[c.list].count = 0;
    }
    layer.settingWord = 0;
    SoundToolsRangeSwitch = savedSwitch;
}

TEST_F(PalettePanels, AGroupClickPlacesItsSoundsOnConsecutiveKeysAndASecondTakesThemOff) {
    const uint32_t fep = AddCategoryFep(u"#Kicks#");
    AddSounds(fep, 3, 500);
    InputDevice& keys = AddMidiDevice();
    // Key 126 leaves room for two of the three sounds: 500 goes to 126, 501 to 127, and 502 would
    // need key 128, so it is dropped.
    LearnKey(&keys, 126);
    Build(7);
    // Lists the effect keys on one key of the device's layer 0 entry. A device without such an
    // entry gives an empty list, just like a key with nothing on it.
    auto placedOn = [&](uint32_t key) {
        const InputAssignment* master = InputDeviceLayerEntry(&keys, 0, false);
        std::vector<EffectKey> sounds;
        if (master == nullptr) return sounds;
        for (const EffectEntry& e : master->keys[key]) sounds.push_back(e.key);
        return sounds;
    };
    SoundsPanelHeaderClick(0, 0, true, 0, 7, fep);
    EXPECT_EQ(MidiLearnPitch, 126) << "the learn key should be kept";
    EXPECT_EQ(placedOn(126), (std::vector<EffectKey>{MakePaletteKey(224, 0, 500)})) << "the first sound goes on the key";
    EXPECT_EQ(placedOn(127), (std::vector<EffectKey>{MakePaletteKey(224, 0, 501)})) << "the next goes one key up";
    EXPECT_TRUE(placedOn(125).empty());
    // A pitch that wrapped round would put sound 502 on key 0, so every key below the learn key is
    // checked.
    for (uint32_t key = 0; key < 126; ++key) EXPECT_TRUE(placedOn(key).empty()) << "nothing past key 127 wraps round";
    SoundsPanelHeaderClick(0, 0, true, 0, 7, fep);
    EXPECT_TRUE(placedOn(126).empty()) << "a second click takes the sound off its key";
    EXPECT_TRUE(placedOn(127).empty());
    // The keys are empty again at this point, so anything the Shift click placed would show up.
    SoundsPanelHeaderClick(0, 0, true, kModifierShift, 7, fep);
    EXPECT_TRUE(placedOn(126).empty()) << "a click with a modifier places nothing";
}

TEST_F(PalettePanels, IconIndexesOutside1To26HaveNoTexture) {
    uint32_t* slot = SkinTextureSlot("MakeLouder.png");
    ASSERT_NE(slot, nullptr);
    // The slot belongs to the shared skin table, so its value is kept and put back for the tests
    // that follow. The 77 is only a marker that differs from the 0 meaning no texture.
    const uint32_t saved = *slot;
    *slot = 77;
    EXPECT_EQ(PaletteIconTexture(1), 77u) << "icon 1 is MakeLouder";
    EXPECT_EQ(PaletteIconTexture(0), 0u);
    EXPECT_EQ(PaletteIconTexture(27), 0u);
    *slot = saved;
}

}  // namespace
