// MIDI learn on fixture devices, panels and tracks: the learn state through a table of events, a slider
// learnt twice coming off again, a sound group's row taking nothing, two selected layers connected and bound at once, buttons always on the
// master entry, the defaults of a new device, and the assignment texts (controllers and keys) with their
// cut.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/track_fixture.h"
#include "gui/gui_panels.h"
#include "platform/system_string.h"

namespace {

// Differs from the panel's id of 2 on purpose: the calls and records below identify a panel by its
// serial, so an id used in its place would not match.
constexpr uint64_t kPanelSerial = 77;
// All 64 bits set, the sub value that every target in these tests carries.
constexpr uint64_t kNoSub = ~0ull;

// Replaces the global panels and input devices with one panel and one MIDI device, and puts the
// panels back afterwards. The tests work on these globals directly, so anything a test changes has
// to be undone in TearDown.
class MidiLearnTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        InputDevicesReset();
        // savedPanels_ is empty here, so the swap both keeps the real panels and leaves GuiPanels
        // empty. The panel pushed below is therefore GuiPanels[0].
        savedPanels_.swap(GuiPanels);
        GuiPanel panel;
        panel.id = 2;
        panel.serial = kPanelSerial;
        // These row ids are the effects the tests connect to. The order matters too: id 15 sits at
        // index 3, which is the row the sound group case changes.
        for (uint64_t type : {1, 6, 9, 15}) {
            PanelItem row;
            row.id = type;
            panel.rows.push_back(row);
        }
        GuiPanels.push_back(panel);
        // Has to follow InputDevicesReset, because Add takes the slot at InputDeviceCount; this
        // device gets slot 0.
        device = Add(u"Keys", 0);
    }
    void TearDown() override {
        if (MidiLearnMode != 0) MidiLearnMode = 0;
        MidiLearnController = MidiLearnPitch = -1;
        MidiLearnInput = nullptr;
        // The config paths are derived from the device entries, so the files are removed while the
        // table still holds them, before the reset.
        for (uint32_t k = 0; k < InputDeviceCount; ++k) {
            std::filesystem::remove(WideToUtf8(DeviceConfigPath(&InputDeviceTable[k]).c_str()));
        }
        InputDevicesReset();
        GuiPanels.swap(savedPanels_);
        TrackTableFixture::TearDown();
    }
    // Fills the next table slot by hand and returns a pointer into the table, so the pointer means
    // nothing after InputDevicesReset.
    static InputDevice* Add(const char16_t* name, uint32_t flags) {
        InputDevice& added = InputDeviceTable[InputDeviceCount++];
        added.source.kind = kInputKindMidi;
        added.source.deviceId = DLNewInputDeviceId();
        // copy writes at most 255 units and no terminating zero, so the end of the name depends on
        // the rest of the array being zero.
        std::u16string(name).copy(added.name, 255);
        added.flags = flags;
        return &added;
    }
    // Looks the layer up without creating it. A layer with no entry and a layer with no records
    // both give an empty list, so a test that must tell them apart asks InputDeviceLayerEntry
    // itself.
    static const std::vector<ControllerRecord>& Records(InputDevice* d, uint16_t layer, uint32_t controller) {
        static const std::vector<ControllerRecord> none;
        const InputAssignment* entry = InputDeviceLayerEntry(d, layer, false);
        return entry != nullptr ? entry->controllers[controller] : none;
    }
    InputDevice* device = nullptr;
    std::vector<GuiPanel> savedPanels_;
};

TEST_F(MidiLearnTest, TheLearnStateFollowsItsEvents) {
    enum Event { kToggle, kController, kForcedController, kKey, kHighKey };
    // The rows build on each other: state and choice carry over from one to the next. Controller
    // and key exclude each other: key 60 sets the controller back to -1, and controller 1 later
    // sets the key back to -1. Key 0x83 and controller 200 are out of range and leave key 60
    // chosen.
    const struct {
        Event event;
        uint32_t number;
        uint32_t deviceFlags;
        uint32_t state;
        int controller;
        int key;
    } steps[] = {
        {kController, 7, 0, 0, -1, -1},           // off: nothing is chosen
        {kToggle, 0, 0, 1, -1, -1},
        {kController, 123, 0, 1, -1, -1},         // aftertouch alone does not choose
        {kController, 124, kInputDeviceMpe, 1, -1, -1},  // pitch bend of an MPE device neither
        {kController, 74, kInputDeviceMpe, 1, -1, -1},
        {kForcedController, 124, kInputDeviceMpe, 2, 124, -1},  // but the panel's slider forces it
        {kKey, 60, 0, 2, -1, 60},
        {kHighKey, 0x80 | 3, 0, 2, -1, 60},
        {kController, 200, 0, 2, -1, 60},
        {kController, 1, 0, 2, 1, -1},
        {kToggle, 0, 0, 0, 1, -1},
    };
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(index++);
        // Only the selected bit survives from row to row, since learning sets it and the check
        // below reads it; the other flags come from the row alone.
        device->flags = (device->flags & kInputDeviceSelected) | s.deviceFlags;
        switch (s.event) {
            case kToggle: DLToggleMidiLearn(); break;
            case kController: DLLearnController(device, s.number, false); break;
            case kForcedController: DLLearnController(device, s.number, true); break;
            case kKey:
            case kHighKey: DLLearnKey(device, s.number); break;
        }
        EXPECT_EQ(MidiLearnMode, s.state);
        // With learning off, the remembered controller and key are not compared, so those two
        // columns count only in rows whose state is 1 or 2.
        if (s.state == 0) continue;
        EXPECT_EQ(MidiLearnController, s.controller);
        EXPECT_EQ(MidiLearnPitch, s.key);
        if (s.state == 2) {
            EXPECT_EQ(MidiLearnInput, device);
            EXPECT_NE(device->flags & kInputDeviceSelected, 0u) << "the learnt device becomes the selected input";
        }
    }
}

TEST_F(MidiLearnTest, ClickingTargetsTogglesConnections) {
    DLToggleMidiLearn();
    DLLearnController(device, 7, false);
    // The first argument is 0 for a slider and 1 for a button, and the last is the slider's
    // option; both come back as the first and last fields of the record.
    DLLearnControllerTarget(0, kPanelSerial, 6, kNoSub, 0);
    EXPECT_EQ(Records(device, 0, 7), (std::vector<ControllerRecord>{{0, kPanelSerial, 6, kNoSub, 0}}));
    EXPECT_TRUE(DLIsTargetOnLearnController(0, kPanelSerial, 6, kNoSub, 0));
    DLLearnControllerTarget(0, kPanelSerial, 6, kNoSub, 0);
    EXPECT_TRUE(Records(device, 0, 7).empty()) << "learning the same slider twice should leave it unconnected";
    // Index 3 is the row with id 15, so the next call aims at the group itself.
    GuiPanels[0].rows[3].type = 6;  // a sound group's row
    DLLearnControllerTarget(0, kPanelSerial, 15, kNoSub, 0);
    EXPECT_TRUE(Records(device, 0, 7).empty()) << "a sound group's own row should take no controller";
    DLToggleControllerAssignment(device, 3, 7, 1, 0, 259, kNoSub, 0);
    EXPECT_EQ(Records(device, 0, 7), (std::vector<ControllerRecord>{{1, 0, 259, kNoSub, 0}}))
        << "a button should be connected on the master entry";
    // Records would return an empty list either way; the null entry shows that asking for layer 3
    // did not even create one.
    EXPECT_EQ(InputDeviceLayerEntry(device, 3, false), nullptr);
    // The same call again, now naming layer 0, takes the button off. The master list must be empty
    // for the check after the layers are connected.
    DLToggleControllerAssignment(device, 0, 7, 1, 0, 259, kNoSub, 0);

    FixtureTrack table;
    table.layers = {FixtureLayer{3, kLayerSelected}, FixtureLayer{4, 0}, FixtureLayer{5, kLayerSelected}};
    const int32_t track = AddTrack(table, true);
    // Controller 7 is still the learnt one from the start of the test. With layers 3 and 5
    // selected the connection goes to both of them and not to the master entry.
    DLLearnControllerTarget(0, kPanelSerial, 9, kNoSub, 1);
    for (uint16_t layer : {3, 5}) {
        EXPECT_EQ(Records(device, layer, 7), (std::vector<ControllerRecord>{{0, kPanelSerial, 9, kNoSub, 1}}))
            << "layer " << layer;
    }
    EXPECT_TRUE(Records(device, 4, 7).empty()) << "an unselected layer was connected";
    EXPECT_TRUE(Records(device, 0, 7).empty());
    // Connecting also binds the layer to the device by storing its deviceId. The index here is the
    // position in the table, so 0 and 2 are layers 3 and 5, and 1 is the unselected layer 4.
    EXPECT_EQ(DLTracks[track].tables->layers[0].settingWord, device->source.deviceId);
    EXPECT_EQ(DLTracks[track].tables->layers[2].settingWord, device->source.deviceId);
    EXPECT_EQ(DLTracks[track].tables->layers[1].settingWord, 0u);

}

TEST_F(MidiLearnTest, ANewDeviceGetsItsDefaults) {
    InputDevice* neova = Add(u"NEOVA", 0);
    for (InputDevice* d : {device, neova}) {
        // Raised first, so that the defaults have something to clear.
        d->flags |= kInputDeviceMpe;
        DLSetMidiDeviceDefaults(d);
        EXPECT_EQ(d->flags & (kInputDeviceMpe | kInputDeviceMpeOff), 0u) << "the MPE decision is to be taken again";
        // Each effect is the id of a row in the fixture's panel, and each record must carry that
        // panel's serial and sit on the master entry, layer 0.
        const struct {
            uint32_t controller;
            uint64_t effect;
        } expected[] = {{124, 15}, {123, 1}, {120, 1}, {125, 6}, {74, 9}, {1, 1}};
        for (const auto& e : expected) {
            EXPECT_EQ(Records(d, 0, e.controller), (std::vector<ControllerRecord>{{0, kPanelSerial, e.effect, kNoSub, 0}}))
                << "controller " << e.controller;
        }
        // Positions start in the middle: 8192 of the 14-bit bend range 0 to 16383, and 64 of a
        // controller's 0 to 127.
        EXPECT_EQ(d->positions[124][5], 8192);
        EXPECT_EQ(d->positions[74][15], 64);
        const InputAssignment* master = InputDeviceLayerEntry(d, 0, false);
        EXPECT_FLOAT_EQ(master->keysMpe[0].value, 48.0f);
        EXPECT_FLOAT_EQ(master->keysStandard[1].value, 12.5f);
        EXPECT_EQ(master->keysStandard[2].on, 0);
    }
    EXPECT_TRUE(Records(device, 0, 14).empty());
    EXPECT_EQ(Records(neova, 0, 14).size(), 1u) << "a device named Neova in any case also drives Shift Formant with 14";
}

TEST_F(MidiLearnTest, AssignmentTextsNameTheControllersAndStopAt126Units) {
    EXPECT_EQ(DLDescribeMidiAssignments(0, kPanelSerial, 6, kNoSub, 0, 2), u"") << "nothing is described while off";
    DLToggleMidiLearn();
    // Set by hand because nothing is learnt in this test, and learning is what would otherwise
    // select the device.
    device->flags |= kInputDeviceSelected;
    // Controllers 1 and 124 go to option 0 and controller 7 to option 1. The text joins names
    // within an option with a comma and separates the options with a bar.
    DLToggleControllerAssignment(device, 0, 1, 0, kPanelSerial, 6, kNoSub, 0);
    DLToggleControllerAssignment(device, 0, 124, 0, kPanelSerial, 6, kNoSub, 0);
    DLToggleControllerAssignment(device, 0, 7, 0, kPanelSerial, 6, kNoSub, 1);
    EXPECT_EQ(DLDescribeMidiAssignments(0, kPanelSerial, 6, kNoSub, 0, 2), u"Modulation, Pitch Bend | Volume");
    // Four more names on option 0 make its text too long for the limit.
    for (uint8_t c = 98; c <= 101; ++c) DLToggleControllerAssignment(device, 0, c, 0, kPanelSerial, 6, kNoSub, 0);
    // The last argument is the number of options described, so 1 leaves out option 1 and its
    // Volume.
    const std::u16string text = DLDescribeMidiAssignments(0, kPanelSerial, 6, kNoSub, 0, 1);
    EXPECT_LE(text.size(), 126u);
    EXPECT_EQ(text.back(), u'\u2026') << "a text too long should end with an ellipsis";
}

TEST_F(MidiLearnTest, AssignmentTextsNameTheKeysPlacingTheSlidersEffect) {
    DLToggleMidiLearn();
    device->flags |= kInputDeviceSelected;
    const float values[1] = {1.0f};
    // Key 60 places effect 6, the slider's own, and key 62 places effect 9. Only the first may
    // appear in the text, as C4.
    DLSetKeyEffect(device, 0, 60, 6, values, 1);
    DLSetKeyEffect(device, 0, 62, 9, values, 1);
    DLToggleControllerAssignment(device, 0, 1, 0, kPanelSerial, 6, kNoSub, 0);
    EXPECT_EQ(DLDescribeMidiAssignments(0, kPanelSerial, 6, kNoSub, 0, 1), u"Modulation, C4")
        << "the key placing the slider's effect should be named after its controllers";
    DLToggleControllerAssignment(device, 0, 7, 0, kPanelSerial, 6, kNoSub, 1);
    EXPECT_EQ(DLDescribeMidiAssignments(0, kPanelSerial, 6, kNoSub, 0, 2), u"Modulation, C4 | Volume")
        << "keys are named with the first option only";
    EXPECT_EQ(DLDescribeMidiAssignments(0, kPanelSerial + 1, 6, kNoSub, 0, 1), u"")
        << "a slider of a panel that does not exist names no keys";
}

}  // namespace
