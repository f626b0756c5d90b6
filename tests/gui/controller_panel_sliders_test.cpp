// Sliders of the Layers and Input panels driven by a learnt MIDI controller, on a fixture track, fixture
// device and the panels as the side panels hold them: the controller's position reaches the layer's
// level and the device's key setting once the main queue runs, the sliders show it, and a record whose
// slider is gone moves nothing; while a controller is being learnt, the sliders connected to it take the
// layers' average colour and the others show only under the pointer.
#include <gtest/gtest.h>

#include <variant>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/document_changes.h"
#include "document/track_fixture.h"
#include "gui/layers_panel_build.h"
#include "gui/controller_panel_sliders.h"
#include "gui/gui_panels.h"
#include "gui/side_panel_refresh.h"
#include "platform/rgb_color.h"
#include "platform/main_queue.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"

namespace {

// kLevelControl and kSubEntryControl are matched against a slider entry's controlId. kVolume and
// kBreath are the MIDI controller numbers 7 and 2, both below 64, so their positions run from 0 to
// 16383.
constexpr uint32_t kLevelControl = 23;
constexpr uint32_t kSubEntryControl = 42;
constexpr uint32_t kVolume = 7;
constexpr uint32_t kBreath = 2;

// Gives each test a track with one layer, one connected MIDI device and two built panels, with the
// Layers panel at index 0 and the Input panel at index 1. SetUp also registers the listener that
// turns waiting slider moves into calls of RunControllerSliderMoves. Tests connect a slider, call
// Move, drain the main queue and then read the document.
class ControllerPanelSlidersTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        EnsureInstrumentTables();
        EnsureInstrumentDefinitions();
        FixtureTrack table;
        table.layers = {FixtureLayer{1, 0}};
        AddTrack(table, true);
        InputDevicesReset();
        InputDevice& added = InputDeviceTable[InputDeviceCount++];
        added.source.kind = kInputKindMidi;
        added.source.deviceId = DLNewInputDeviceId();
        added.flags = kInputDeviceConnected | kInputDeviceMpeOff;
        // The tests keep this pointer into the table, so the table must not be reset before
        // TearDown.
        device = &added;
        FreePanels();
        GuiPanels.resize(2);
        InitPanel(&GuiPanels[0], 11, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        InitPanel(&GuiPanels[1], 14, kPanelSideLeft, 1, kPanelOpen, 240, 420, 0);
        Rebuild();
        // The composition root's answer to waiting slider moves.
        listener = ListenToDocumentChanges(DocumentChange::ControllerSliderMovesWaiting,
                                           [](const DocumentChangeRecord&) { RunControllerSliderMoves(); });
    }
    void TearDown() override {
        // Moves still queued run here, while the listener, the panels and the device they refer to
        // still exist.
        DrainMainQueue();
        StopListeningToDocumentChanges(listener);
        FreePanels();
        InputDevicesReset();
        TrackTableFixture::TearDown();
    }
    static void Rebuild() {
        PanelRebuild.layers = 1;
        PanelRebuild.inputs = 1;
        uint64_t scroll = 0;
        // ASSERT_TRUE leaves just this helper, so the calling test carries on after a failed
        // build.
        ASSERT_TRUE(LayersPanelBuild(&GuiPanels[0], &scroll));
        ASSERT_TRUE(InputPanelFill(&GuiPanels[1]));
    }
    // Moves the controller to position (14 bits for controllers below 64) on channel 1 and applies it to
    // the layers as the live input does.
    void Move(uint32_t controller, uint16_t position) {
        // The position has to be stored first, because the call below does not pass it and must
        // find it in the device. Index 0 stands for channel 1.
        device->positions[controller][0] = position;
        DLApplyController(0.0f, device, -1, controller, 0, -1, true, false);
    }
    static float SliderValue(const PanelItem& row, uint32_t control) {
        for (const PanelEntry& entry : row.entries) {
            if (entry.kind == kEntrySlider && entry.controlId == control) return std::get<PanelSliderPayload>(entry.payload).value;
        }
        // No slider position is negative, so -1 cannot be mistaken for a value the test expects.
        return -1.0f;
    }
    InputDevice* device = nullptr;
    DocumentChangeListenerId listener = 0;
};

TEST_F(ControllerPanelSlidersTest, ALearntControllerMovesLayerAndKeySettingSliders) {
    const uint64_t layers = GuiPanels[0].serial;
    const uint64_t inputs = GuiPanels[1].serial;
    // A record names its slider by panel serial, row, child and control id. Here that is row 1
    // with UINT64_MAX for no child; the next record names child 1 of row 0 in the Input panel.
    DLToggleControllerAssignment(device, 0, kVolume, 0, static_cast<uint32_t>(layers), 1, UINT64_MAX, kLevelControl);
    DLToggleControllerAssignment(device, 0, kBreath, 0, static_cast<uint32_t>(inputs), 0, 1, kSubEntryControl);

    Move(kVolume, 16383);
    const DLLayer& layer = DLTracks[DLCurrentTrack].tables->layers[0];
    EXPECT_EQ(layer.level, 0) << "the level moved before the main queue ran";
    DrainMainQueue();
    // The level counts 128 steps to the decibel, so the top of +30 dB is 3840.
    EXPECT_EQ(layer.level, 30 * 128) << "the controller's full position should give the level slider's top, +30 dB";

    Move(kBreath, 16383);
    Move(kBreath, 0);  // a later move of the same slider before the queue runs replaces the value
    DrainMainQueue();
    // The entry is looked up after the queue has run, and keysStandard is checked for null before
    // it is indexed, because the setting appears through the slider's move.
    const InputAssignment* master = InputDeviceLayerEntry(device, 0, false);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->keysStandard, nullptr) << "the key-setting slider did not move";
    EXPECT_EQ(master->keysStandard[0].value, 0.0f) << "the last position should win";
    // Moving to the top again shows that the 0 above came from the slider and that later moves
    // still arrive.
    Move(kBreath, 16383);
    DrainMainQueue();
    EXPECT_EQ(master->keysStandard[0].value, 96.0f) << "the full position should give the full pitch-bend range";

    // The built rows hold a copy of the slider's value, so they must be built again before the new
    // level can be read from them. Row pointers are taken after this call for the same reason.
    Rebuild();
    ASSERT_FALSE(GuiPanels[0].rows.empty());
    const PanelItem* layerRow = PanelFindEntry(&GuiPanels[0], 1, UINT64_MAX);
    ASSERT_NE(layerRow, nullptr);
    EXPECT_FLOAT_EQ(SliderValue(*layerRow, kLevelControl), 1.0f) << "the layer's slider does not show the level";
}

TEST_F(ControllerPanelSlidersTest, ARecordWhoseSliderIsGoneMovesNothing) {
    const uint64_t layers = GuiPanels[0].serial;
    // Each record misses in a different way: the first names row 77, which does not exist, the
    // second an existing row without a control 99. Both listen to kVolume, so one move tries both.
    DLToggleControllerAssignment(device, 0, kVolume, 0, static_cast<uint32_t>(layers), 77, UINT64_MAX, kLevelControl);
    DLToggleControllerAssignment(device, 0, kVolume, 0, static_cast<uint32_t>(layers), 1, UINT64_MAX, 99);
    Move(kVolume, 16383);
    DrainMainQueue();
    EXPECT_EQ(DLTracks[DLCurrentTrack].tables->layers[0].level, 0) << "a record of no slider moved the layer";
}

TEST_F(ControllerPanelSlidersTest, WhileLearningConnectedSlidersTakeTheLayersColourAndTheOthersHide) {
    DLLayer& layer = DLTracks[DLCurrentTrack].tables->layers[0];
    // With a single layer the average colour is this layer's own, 200, 100, 50.
    layer.colour = MakeRGBColor(200, 100, 50);
    const uint64_t layers = GuiPanels[0].serial;
    DLToggleControllerAssignment(device, 0, kVolume, 0, static_cast<uint32_t>(layers), 1, UINT64_MAX, kLevelControl);
    const auto sliderOf = [](uint32_t panel, uint64_t row, uint64_t child) -> const PanelEntry& {
        const PanelItem* item = PanelFindEntry(&GuiPanels[panel], row, child);
        EXPECT_NE(item, nullptr);
        for (const PanelEntry& entry : item->entries) {
            if (entry.kind == kEntrySlider) return entry;
        }
        // The lambda must return a reference and gtest's ASSERT macros need a void function, so
        // the failure is recorded and the row's first entry is returned instead.
        ADD_FAILURE() << "row " << row << " has no slider";
        return item->entries.front();
    };
    const auto colourOf = [](const PanelEntry& entry) { return std::get<PanelSliderPayload>(entry.payload).controllerColour; };
    EXPECT_EQ(colourOf(sliderOf(0, 1, UINT64_MAX)), PanelRgb{}) << "a slider is coloured outside learning";

    // The learning state is global and is read while the rows are built, so all of it is set
    // before Rebuild.
    MidiLearnMode = 2;
    MidiLearnController = static_cast<int8_t>(kVolume);
    MidiLearnPitch = -1;
    MidiLearnInput = device;
    Rebuild();
    const PanelEntry& connected = sliderOf(0, 1, UINT64_MAX);
    EXPECT_EQ(colourOf(connected), (PanelRgb{200, 100, 50})) << "the connected slider should take the layers' colour";
    EXPECT_EQ(connected.flags & kEntryRowHoverOnly, 0) << "the connected slider hides";
    // The one record names row 1, which leaves the master row's slider unconnected.
    const PanelEntry& master = sliderOf(0, kLayersMasterRowId, UINT64_MAX);
    EXPECT_EQ(colourOf(master), PanelRgb{}) << "an unconnected slider is coloured";
    EXPECT_NE(master.flags & kEntryRowHoverOnly, 0) << "an unconnected slider should show only under the pointer";
    EXPECT_NE(sliderOf(1, 0, 2).flags & kEntryRowHoverOnly, 0) << "the Input panel's unconnected slider shows";

    // The state outlives the test, and MidiLearnInput would otherwise keep pointing at a device
    // that TearDown resets.
    MidiLearnMode = 0;
    MidiLearnController = -1;
    MidiLearnInput = nullptr;
}

}  // namespace
