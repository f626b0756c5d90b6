// The Layers panel over fixture tracks: the rows built without a track, with layers, with recent types,
// with twin type names and in MIDI-learn mode; slider values and texts; the one-point snap of a slider
// drag; mute while another layer is solo; a context press on the Master; and the layer a Sound Palette
// sound goes into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "../document/note_set_fixture.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "app/commands/layer_commands.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/layer_for_sound.h"
#include "document/layers_panel_add_list.h"
#include "gui/layers_panel_build.h"
#include "gui/layers_panel_clicks.h"
#include "editor/layers_panel_values.h"
#include "gui/gui_panels.h"
#include "gui/popup_menu.h"
#include "gui/side_panel_pointer.h"
#include "platform/collation.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "document/tracks/layer_operations.h"
#include "render/mix_gains.h"

namespace {

// Fixture for tests that build the panel from a fixture track and then act on it. A test adds a
// track, takes a fresh GuiPanel from Built(), hands that panel's rows, entries and serial to the
// click, drag or drop functions, and checks the track's layer table or a second build. The recent
// types, the MIDI-learn mode, the Add list's fold and the drag state are globals, so they are put
// back around each test to keep one test from changing the rows of the next.
class LayersPanel : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        // The Add list takes its types and names from the instrument definitions, so these must
        // exist before the first build.
        EnsureInstrumentTables();
        EnsureInstrumentDefinitions();
        RecentLayers.count = 0;
        MidiLearnMode = 0;
    }
    void TearDown() override {
        // A slider press starts a panel drag in the editor too; the release that would end it never comes.
        EndPanelDrag(true);
        DragAction = kDragNone;
        RecentLayers.count = 0;
        MidiLearnMode = 0;
        // SetUp does not set this one, so a test that folds the Add list relies on this line to
        // leave it open for the next.
        AddListCollapsed = false;
        NoteSetFixture::TearDown();
    }

    // A track with layers 1 and 2 named "Voice" and "Kick".
    static int32_t TwoLayers() {
        FixtureTrack table;
        // The layers have ids 1 and 31 at indexes 0 and 1. An id so far from its index makes a
        // test fail when code takes one for the other.
        table.layers = {FixtureLayer{1, 0}, FixtureLayer{31, 0}};
        const int32_t track = AddTrack(table, true);
        Name(track, 0, u"Voice");
        Name(track, 1, u"Kick");
        return track;
    }
    static void Name(int32_t track, uint32_t index, const char16_t* name) {
        // Takes the layer's index, not its id. The copy includes the terminating zero, so the name
        // plus one unit must fit in layer.name.
        DLLayer& layer = DLTrackTablesOf(&DLTracks[track])->layers[index];
        std::char_traits<char16_t>::copy(layer.name, name, std::char_traits<char16_t>::length(name) + 1);
    }
    static GuiPanel Built() {
        GuiPanel panel;
        // Marks the panel as due before building, so each call gives rows for the state of that
        // moment. The panel comes back by value; a test that presses an entry first points the
        // entry's row at the row in its own copy.
        PanelRebuild.layers = 1;
        uint64_t scroll = 0;
        // A non-fatal check, because ASSERT_TRUE can only be used in a function that returns void.
        EXPECT_TRUE(LayersPanelBuild(&panel, &scroll));
        return panel;
    }
    static std::vector<uint64_t> Ids(const std::vector<PanelItem>& rows) {
        std::vector<uint64_t> ids;
        // Takes the top-level rows in panel order; band rows and Add list items are children and
        // do not appear.
        for (const PanelItem& row : rows) ids.push_back(row.id);
        return ids;
    }
};

TEST_F(LayersPanel, BuiltRowsFollowTheTrackTheRecentTypesAndTheMode) {
    {
        // Folded beforehand, so the check for an open list below shows that the build itself
        // opened it.
        AddListCollapsed = true;
        const GuiPanel panel = Built();
        EXPECT_EQ(Ids(panel.rows), std::vector<uint64_t>{kLayersAddRowId}) << "without a track only the Add row";
        EXPECT_FALSE(AddListCollapsed) << "the Add list opens when there is no track";
        EXPECT_EQ(panel.rows[0].children.size(), AddListTypes().size()) << "no recent types, no headers";
    }
    TwoLayers();
    {
        // The same folded start as in the block above, but now with layers in the track, where the
        // build has to leave the fold alone.
        AddListCollapsed = true;
        const GuiPanel panel = Built();
        // The Master comes first, then the layers in track order by id, then the Add row; the
        // indexes used below rest on this order.
        EXPECT_EQ(Ids(panel.rows), (std::vector<uint64_t>{kLayersMasterRowId, 1, 31, kLayersAddRowId}));
        EXPECT_NE(panel.rows[3].flags & kRowCollapsed, 0) << "the Add row stays folded while the track has layers";
        // The order of the entries matters to the other tests: they press entry 0 as the icon, 1
        // as the slider and 2 as mute.
        EXPECT_EQ(panel.rows[1].entries.size(), 6u) << "a layer row: icon, level, mute, solo, transfer, record";
        EXPECT_EQ(panel.rows[1].children.size(), 4u) << "every layer row has four band rows";
    }
    {
        RecentLayers.count = 1;
        RecentLayers.ids[0] = 3;
        const GuiPanel panel = Built();
        const std::vector<PanelItem>& items = panel.rows.back().children;
        // One recent item, two headers and the full list: the recent type is listed a second time
        // among all the types, not moved out of them. The check is fatal because the lines below
        // index the first three items.
        ASSERT_EQ(items.size(), 1 + 2 + AddListTypes().size()) << "recent types bring both headers";
        EXPECT_EQ(items[0].type, kLayersHeaderRowType);
        EXPECT_EQ(items[1].id, 3u);
        EXPECT_EQ(items[2].type, kLayersHeaderRowType);
    }
    {
        MidiLearnMode = 1;
        const GuiPanel panel = Built();
        // Entry 1 is still the slider in this mode, so code that finds the slider by that index
        // works in both modes.
        EXPECT_EQ(panel.rows[1].entries.size(), 2u) << "in MIDI-learn mode a layer row has only its icon and slider";
        EXPECT_EQ(panel.colour, (PanelRgb{80, 14, 48})) << "the panel takes the MIDI-learn colour";
    }
}

TEST_F(LayersPanel, TwinTypeNamesGiveOneItemSortedByName) {
    const std::vector<uint16_t> before = AddListTypes();
    // Only the pointer is kept, since the string itself is not changed. Type 44 gets the name of
    // type 1, so the larger id is the one that has to go.
    char16_t* saved = InstrumentDefinitionTable[44].name;
    const char16_t* twin = InstrumentDefinitionName(1);
    // Checked before the table is touched, so a failure here leaves no borrowed name behind.
    ASSERT_NE(twin, nullptr) << "the built-in types are not made";
    // Counts the terminating zero too, as the copy below has to be a complete string.
    const size_t units = std::char_traits<char16_t>::length(twin) + 1;
    auto* copy = static_cast<char16_t*>(std::malloc(units * sizeof(char16_t)));
    std::char_traits<char16_t>::copy(copy, twin, units);
    InstrumentDefinitionTable[44].name = copy;
    const std::vector<uint16_t> after = AddListTypes();
    // The old pointer goes back before the copy is freed, so the table holds no dangling name. The
    // list in after stays usable because it holds ids, not names.
    InstrumentDefinitionTable[44].name = saved;
    std::free(copy);
    EXPECT_EQ(after.size() + 1, before.size()) << "a type named like a smaller id is left out";
    for (size_t i = 1; i < before.size(); ++i) {
        // Compares each neighbouring pair with the case-insensitive collation of the platform
        // layer; a plain comparison of code units could disagree with the list's order.
        EXPECT_LE(_wcsicoll(InstrumentDefinitionName(before[i - 1]), InstrumentDefinitionName(before[i])), 0)
            << "the Add list is sorted by name";
    }
}

TEST_F(LayersPanel, SliderValuesAndTexts) {
    const int32_t track = TwoLayers();
    DLLayer& layer = DLTrackTablesOf(&DLTracks[track])->layers[0];
    // A band of -1 asks for the layer's own level slider, and band 0 for the pan slider of the
    // Stereo band row.
    struct Case {
        int16_t level;
        int16_t pan;
        int32_t band;
        float value;
        const char16_t* text;
    };
    // Levels are in 1/128 dB on a slider 60 dB wide with 0 dB in the middle: 768 / 128 = 6 dB, and
    // 0.5 + 6 / 60 = 0.6. Pans run from -32767 to 32767, so the value is (pan + 32767) / 65534: 0
    // gives 0.5 and -16384 gives just under 0.25, half way to the left.
    const std::vector<Case> cases = {
        {0, 0, -1, 0.5f, u""},
        {51, 0, -1, 0.5f + 51.0f / 128.0f / 60.0f, u""},           // 0.4 dB reads +0
        {-51, 0, -1, 0.5f - 51.0f / 128.0f / 60.0f, u"-0 dB"},      // -0.4 dB keeps its text
        {768, 0, -1, 0.6f, u"+6 dB"},
        {0, 0, 0, 0.5f, u""},
        {0, 32767, 0, 1.0f, u"100% R"},
        {0, -16384, 0, (32767.0f - 16384.0f) / 65534.0f, u"50% L"},
    };
    for (const Case& c : cases) {
        layer.level = c.level;
        // The pan is a signed number kept in an unsigned field, so -16384 is stored as 49152 and
        // has to be cast back when read.
        layer.levelSetting = static_cast<uint16_t>(c.pan);
        // The first argument is the layer's index; layer 0 here has id 1. The tolerance is far
        // below the 0.0066 that a level of 51 moves the slider, so that case cannot pass as the
        // plain centre.
        EXPECT_NEAR(LayerSliderValue(0, c.band), c.value, 0.0001f) << "level " << c.level << " pan " << c.pan;
        EXPECT_EQ(LayerSliderText(0, c.band), std::u16string(c.text)) << "level " << c.level << " pan " << c.pan;
    }
}

TEST_F(LayersPanel, DragSnapsWithinOnePointOfTheCentre) {
    // A 100-point slider: knob 11, free length 89, centre 0 + 5 + 44 + 1 = 50.
    for (int32_t x : {49, 50, 51}) {
        int32_t snapped = 0;
        // Without the snap, x 50 would give (50 - 5) / 89 = 0.506, a little over 0 dB, so the
        // exact 0.5 can only come from the snap. The snapped position is the centre for all three
        // pointers.
        EXPECT_FLOAT_EQ(LayerSliderDragValue(0, 100, x, &snapped), 0.5f) << "x " << x << " snaps to the centre";
        EXPECT_EQ(snapped, 50);
    }
    int32_t snapped = 0;
    // Away from the centre the value is the pointer less half the knob, over the free length: (60
    // - 5) / 89. The position comes back unchanged.
    EXPECT_FLOAT_EQ(LayerSliderDragValue(0, 100, 60, &snapped), 55.0f / 89.0f);
    EXPECT_EQ(snapped, 60);
    // The same formula would give 495 / 89, about 5.6, so the value has to be limited to 1.
    EXPECT_FLOAT_EQ(LayerSliderDragValue(0, 100, 500, &snapped), 1.0f) << "the value stops at the end";
}

TEST_F(LayersPanel, SliderDragsSetLevelsAndPans) {
    const int32_t track = TwoLayers();
    GuiPanel panel = Built();
    PanelItem& voice = panel.rows[1];
    PanelEntry* level = &voice.entries[1];
    level->row = &voice;
    // Top, left, bottom, right: 23 high and 100 wide from x 0, so the geometry worked out in the
    // snap test applies here too.
    level->rect = Rect32{0, 0, 23, 100};
    // The press has to come first: LayerSliderDrag gets only an x and relies on the press for
    // which slider it moves.
    LayerSliderPress(&voice, level, 50);
    LayerSliderDrag(99);
    const DLLayer& layer = DLTrackTablesOf(&DLTracks[track])->layers[0];
    // At x 99 the formula gives 94 / 89, limited to 1, which is the top of the 60 dB range: 30 *
    // 128 = 3840. The layer already has the level before the release.
    EXPECT_EQ(layer.level, 3840) << "a drag to the slider's end sets +30 dB";
    LayerSliderDrag(51);
    EXPECT_EQ(layer.level, 0) << "a drag to one point off the centre snaps to 0 dB";
    // Ends the level drag before the next slider is set.
    LayerSliderRelease(level);
    // The first child of a layer row is the Stereo band row, band 0 of the slider functions; its
    // entry 1 is again the slider.
    PanelItem& stereo = voice.children[0];
    PanelEntry* pan = &stereo.entries[1];
    pan->row = &stereo;
    // Sets the value directly, without a press or a drag: 1.0 * 65534 - 32767 = 32767, fully
    // right.
    SetLayerSliderValue(&stereo, pan, 1.0f);
    EXPECT_EQ(static_cast<int16_t>(layer.levelSetting), 32767) << "the Stereo band row sets the pan";
}

TEST_F(LayersPanel, MuteWhileAnotherLayerIsSoloMakesItSolo) {
    const int32_t track = TwoLayers();
    DLTrackTablesOf(&DLTracks[track])->layers[0].flags |= kLayerSolo;
    // The flag was written straight into the layer, so the solo state derived from the flags has
    // to be brought up to date before the panel is built and pressed.
    DLUpdateLayerSoloState();
    GuiPanel panel = Built();
    PanelItem& kick = panel.rows[2];
    PanelEntry* mute = &kick.entries[2];
    mute->row = &kick;
    InstrumentsPanelOnClick(0, 0, false, false, false, panel.serial, kick.id, UINT64_MAX, mute);
    // Layer 31 started with neither mute nor solo, so its solo state can only come from the press
    // on its mute entry.
    EXPECT_TRUE(DLLayerIsSolo(31, -1)) << "mute on a layer that is not solo, while another is, makes it solo";
}

TEST_F(LayersPanel, ASliderDragKeepsTheRowsColoursAcrossRebuilds) {
    TwoLayers();
    GuiPanel panel = Built();
    // Rebuilds into the same panel, unlike Built(), which starts from an empty one and so has no
    // old rows to take colours from.
    const auto rebuild = [&panel] {
        PanelRebuild.layers = 1;
        uint64_t scroll = 0;
        ASSERT_TRUE(LayersPanelBuild(&panel, &scroll));
    };
    const PanelRgb glow{10, 20, 30};
    panel.rows[1].colour = glow;
    panel.rows[1].progress = 50;
    // A record with only its kind set is enough to make the build see a slider drag in progress.
    PanelDrag = std::make_unique<PanelDragRecord>();
    PanelDrag->kind = kPanelDragSlider;
    rebuild();
    // The row is looked up again by index after each rebuild, since a reference into the old rows
    // might not outlive it.
    EXPECT_EQ(panel.rows[1].colour, glow) << "a rebuild during a slider drag reset the row's colour";
    EXPECT_EQ(panel.rows[1].progress, 50);
    EXPECT_EQ(panel.rows[2].colour, (PanelRgb{0, 0, 0})) << "another row took the kept colour";
    // With the drag gone, the same rebuild must drop both the colour and the progress, so that
    // nothing kept for a drag stays on the row.
    PanelDrag.reset();
    rebuild();
    EXPECT_EQ(panel.rows[1].colour, (PanelRgb{0, 0, 0})) << "without a drag the row keeps its colour";
    EXPECT_EQ(panel.rows[1].progress, 0);
}

TEST_F(LayersPanel, TheMasterRowKeepsItsOwnOpenState) {
    const int32_t track = TwoLayers();
    // A second flag in the same field as the Master's open state. It must survive both opening and
    // closing, which shows that only the one bit is written.
    DLTracks[track].flags |= kTrackFlagCutClear;
    // The side panels flip the row's collapsed flag, then hand the icon's press to the panel.
    const auto pressIcon = [](bool open) {
        // Each press works on its own newly built panel, so what the later builds show must have
        // been stored outside the panel.
        GuiPanel panel = Built();
        PanelItem& master = panel.rows[0];
        master.flags = static_cast<uint16_t>(open ? (master.flags & ~kRowCollapsed) : (master.flags | kRowCollapsed));
        PanelEntry* icon = &master.entries[0];
        icon->row = &master;
        InstrumentsPanelOnClick(0, 0, false, false, false, panel.serial, master.id, UINT64_MAX, icon);
    };
    // A new track's Master row is folded; the press below must change that for later builds.
    EXPECT_NE(Built().rows[0].flags & kRowCollapsed, 0) << "the Master row starts open";
    pressIcon(true);
    GuiPanel panel = Built();
    EXPECT_EQ(panel.rows[0].flags & kRowCollapsed, 0) << "the opened Master row folded again at the rebuild";
    // The open state belongs to the Master alone, so the first layer row stays folded.
    EXPECT_NE(panel.rows[1].flags & kRowCollapsed, 0) << "opening the Master opened a layer row";
    EXPECT_NE(DLTracks[track].flags & kTrackFlagCutClear, 0) << "the open state took another flag's bit";
    pressIcon(false);
    EXPECT_NE(Built().rows[0].flags & kRowCollapsed, 0) << "the closed Master row opened at the rebuild";
    EXPECT_NE(DLTracks[track].flags & kTrackFlagCutClear, 0);
}

TEST_F(LayersPanel, ContextPressOnTheMasterChangesNothing) {
    TwoLayers();
    GuiPanel panel = Built();
    PanelItem& master = panel.rows[0];
    PanelEntry* slider = &master.entries[1];
    slider->row = &master;
    // The second of the three flags marks a context press. The Master is not a layer, so the
    // selection has to stay empty, which the function reports as -1.
    InstrumentsPanelOnClick(0, 0, false, true, false, panel.serial, master.id, UINT64_MAX, slider);
    EXPECT_EQ(DLFirstSelectedLayerIndex(-1), -1) << "a context press on the Master selects no layer";
}

TEST_F(LayersPanel, AContextPressOpensTheLayerMenuAndASliderPressStartsARowDrag) {
    const int32_t track = TwoLayers();
    GuiPanel panel = Built();
    PanelItem& voice = panel.rows[1];
    PanelItem& kick = panel.rows[2];
    PanelItem& master = panel.rows[0];
    // The click function gets an entry, not a row index, so each entry must lead back to its row
    // in this panel.
    for (PanelItem* row : {&voice, &kick, &master}) {
        for (PanelEntry& entry : row->entries) entry.row = row;
    }
    PanelEntry* voiceLevel = &voice.entries[1];
    ASSERT_EQ(voiceLevel->controlId, 23u) << "the fixture's level slider moved";
    InstrumentsPanelOnClick(0, 0, false, true, false, panel.serial, voice.id, UINT64_MAX, voiceLevel);
    EXPECT_TRUE(DLLayerIsSelected(static_cast<uint16_t>(voice.id), -1)) << "a context press did not select the layer";
    ASSERT_TRUE(IsPopupMenuOpen()) << "a context press on a layer opened no menu";
    EXPECT_EQ(PopupState.menuType, static_cast<uint32_t>(PopupLayer));
    EXPECT_EQ(PopupState.context1, voice.id) << "the menu does not act on the pressed layer";
    // Closed so that the next check for an open menu can only be met by a new one.
    ClosePopupMenu();
    // The first context press left Voice selected. Marking Kick as well makes two selected layers,
    // so a press on Kick opens the selection's menu in place of the single layer's.
    DLTrackTablesOf(&DLTracks[track])->layers[1].flags |= kLayerSelected;
    InstrumentsPanelOnClick(0, 0, false, true, false, panel.serial, kick.id, UINT64_MAX, &kick.entries[1]);
    ASSERT_TRUE(IsPopupMenuOpen());
    EXPECT_EQ(PopupState.menuType, static_cast<uint32_t>(PopupLayerSelection))
        << "with two layers selected the selection's menu does not open";
    ClosePopupMenu();

    // A press on a layer's own slider starts a row drag; the Master's slider starts none.
    InstrumentsPanelOnClick(10, 20, false, false, false, panel.serial, master.id, UINT64_MAX, &master.entries[1]);
    // Tested before the layer's slider, while no drag exists; after it, a leftover drag record
    // could not be told from a new one.
    EXPECT_EQ(PanelDrag, nullptr) << "a press on the Master's slider started a drag";
    InstrumentsPanelOnClick(10, 20, false, false, false, panel.serial, voice.id, UINT64_MAX, voiceLevel);
    ASSERT_NE(PanelDrag, nullptr) << "a press on a layer's slider started no row drag";
    EXPECT_EQ(PanelDrag->kind, kPanelDragRow);
    EXPECT_EQ(PanelDrag->rowId, voice.id) << "the drag holds another row";
    // The next step needs no drag; TearDown does the same for tests that leave early.
    EndPanelDrag(true);
}

TEST_F(LayersPanel, InMidiLearnModeASliderNamesTheControllersThatDriveIt) {
    TwoLayers();
    // Empties the device table, so the device added below is the only one that can drive a
    // control.
    InputDevicesReset();
    InputDevice& keys = InputDeviceTable[InputDeviceCount++];
    keys.source.kind = kInputKindMidi;
    keys.source.deviceId = DLNewInputDeviceId();
    keys.flags = kInputDeviceSelected;
    // Returns the text by value, which lets it be used on a temporary panel from Built(). std::get
    // throws if entry 1 holds no slider payload.
    auto toolTip = [](const PanelItem& row) { return std::get<PanelSliderPayload>(row.entries[1].payload).toolTip; };
    EXPECT_TRUE(toolTip(Built().rows[0]).empty()) << "a slider names controllers outside MIDI-learn mode";
    DLToggleMidiLearn();
    // The panel built below takes serial 0, as Built's panels do; the Master's level slider is control 23.
    DLToggleControllerAssignment(&keys, 0, 1, 0, 0, kLayersMasterRowId, UINT64_MAX, 23);
    GuiPanel panel = Built();
    // Controller 1 is the modulation wheel in the MIDI standard, hence the name. The assignment is
    // keyed by the row's id as well as the control, so the layer's slider with the same control
    // number stays without a name.
    EXPECT_EQ(toolTip(panel.rows[0]), u"Modulation") << "the Master's slider does not name its controller";
    EXPECT_TRUE(toolTip(panel.rows[1]).empty()) << "a layer's slider names the Master's controller";
    // TearDown resets the mode but not the device table, so the test clears its own device.
    DLToggleMidiLearn();
    InputDevicesReset();
}

TEST_F(LayersPanel, SoundsFindTheirLayerByName) {
    TwoLayers();
    // The result is a layer id, 31, not its index 1. The layer's name is shorter than the sound's,
    // so a match on part of the name has to be enough.
    EXPECT_EQ(LayerForSoundCategory(u"#Something#", u"Kick Drum", false), 31)
        << "a sound named Kick Drum goes into the layer named Kick";
    // 65535 is the answer when no layer fits. An empty name must not count as part of each layer's
    // name.
    EXPECT_EQ(LayerForSoundCategory(u"#Something#", u"", false), 65535) << "an empty name finds nothing";
    DLTrackTablesOf(&DLTracks[DLCurrentTrack])->layers[0].flags |= kLayerSelected;
    // Both the category and the name point to Kick, yet the selected Voice, id 1, wins: the
    // selection is considered before the names.
    EXPECT_EQ(LayerForSoundCategory(u"#Kicks#", u"Kick Drum", false), 1) << "a selected layer takes every sound";
}

TEST_F(LayersPanel, DroppedRowsMoveTheirLayerBeforeOrAfterTheTarget) {
    FixtureTrack table;
    table.layers = {FixtureLayer{1, 0}, FixtureLayer{2, 0}, FixtureLayer{3, 0}, FixtureLayer{4, 0}};
    const int32_t track = AddTrack(table, true);
    // Reads the ids from the track at each call, so it shows the order after the latest drop.
    const auto order = [&] {
        std::vector<uint16_t> ids;
        for (uint16_t i = 0; i < DLTracks[track].layerCount; ++i) ids.push_back(DLTrackTablesOf(&DLTracks[track])->layers[i].id);
        return ids;
    };
    // Taking layer 1 out leaves 2, 3, 4, and placing it after 3 gives 2, 3, 1, 4; the target's
    // index shifts when the moved row came before it.
    LayersPanelDropRow(1, false, true, 3, kDropAfter);
    EXPECT_EQ(order(), (std::vector<uint16_t>{2, 3, 1, 4})) << "a row dropped after a later row lands after it";
    // Carries on from the order above: 4 leaves the end and goes in front of 2, which gives 4, 2,
    // 3, 1.
    LayersPanelDropRow(4, false, true, 2, kDropBefore);
    EXPECT_EQ(order(), (std::vector<uint16_t>{4, 2, 3, 1})) << "a row dropped before an earlier row lands before it";
    // Both drops name a real target, and the second would give 2, 3, 4, 1 if it were carried out,
    // so an unchanged order shows that each was refused.
    LayersPanelDropRow(4, false, true, 3, kDropOnto);
    LayersPanelDropRow(4, true, false, 3, kDropAfter);
    EXPECT_EQ(order(), (std::vector<uint16_t>{4, 2, 3, 1})) << "a drop onto a row or outside the panel moves nothing";
}

}  // namespace
