// The Input panel and the input hints on fixture devices and tracks: the rows of connected devices
// (an unplugged one gone but still bound), the MPE button's three states, two or three key-setting
// sliders with their value texts, the hint for what live recording lacks, the learning hints, the
// panel names, the learn button, and the busy texts that keep documents from changing while input
// records.
#include <gtest/gtest.h>

#include "audio_io/capture_counters.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/input_layers/practice_clips.h"
#include "document/analysis/input_activity.h"
#include "document/analysis/midi_learn_state.h"
#include "document/track_fixture.h"
#include "engine/fepping/fepping_state.h"
#include "platform/timed_status.h"

namespace {

// Checks the Input panel's rows, clicks and hints against three devices written straight into the
// input-device table: a connected MIDI device at index 0, a connected audio input at 1 and an
// unplugged MIDI device at 2. A test sets device flags, layer flags or the recording state, then
// builds the rows or the hint text again and compares the words. Rows are snapshots, so they have
// to be built anew after a change. The recording state is global, and TearDown clears it so that a
// later test does not find the input busy.
class InputPanelTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        InputDevicesReset();
        AddDevice(u"Keys", kInputKindMidi, kNewMidiDeviceFlags | kInputDeviceConnected);
        AddDevice(u"Mic", kInputKindAudio, 0x101 | kInputDeviceConnected);
        // Differs from the first device's flags only by the missing connected bit, so that bit
        // alone decides whether it is listed.
        AddDevice(u"Unplugged", kInputKindMidi, kNewMidiDeviceFlags);
        // Emptied so that a text found later must have been put there by the test's own calls.
        TimedStatusText[0] = 0;
    }
    void TearDown() override {
        InputDevicesReset();
        InputLayerTrack = -1;
        CaptureRecordingFlags[0] = 0;
        RecordingActive = 0;
        FeppingActive = 0;
        PracticeTakeRecording = false;
        TrackTableFixture::TearDown();
    }
    static void AddDevice(const char16_t* name, uint32_t kind, uint32_t flags) {
        // The record is filled by hand, without the matching by name that a device update does, so
        // the order of the calls fixes the indexes the tests use.
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kind;
        // Layers are bound to a device by this id and not by its index, so each device needs one
        // of its own.
        device.source.deviceId = DLNewInputDeviceId();
        std::u16string(name).copy(device.name, 255);
        device.flags = flags;
    }
    static std::vector<InputPanelRow> Rows() {
        std::vector<InputPanelRow> rows;
        // An EXPECT, because a gtest ASSERT can only stand in a function that returns void.
        EXPECT_TRUE(BuildInputPanel(&rows));
        return rows;
    }
    // Keeps the order of the entries, so comparing the result checks their number and sequence as
    // well as their words.
    static std::vector<std::u16string> Labels(const InputPanelRow& row) {
        std::vector<std::u16string> labels;
        for (const InputPanelSubEntry& entry : row.subEntries) labels.push_back(entry.label);
        return labels;
    }
};

TEST_F(InputPanelTest, RowsListTheConnectedDevicesWithTheirControls) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, kLayerSelected}};
    const int32_t track = AddTrack(table, true);
    // Bound before the rows are built, to show afterwards that leaving the device out of the list
    // does not also unbind it.
    DLTracks[track].tables->layers[0].settingWord = InputDeviceTable[2].source.deviceId;

    const std::vector<InputPanelRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u) << "an unplugged device should not be listed";
    EXPECT_EQ(rows[0].label, u"Keys");
    EXPECT_EQ(rows[0].helpKey, u"INPUT_LAYER_ENTRY");
    EXPECT_TRUE(rows[0].marked);
    EXPECT_EQ(rows[1].entryId, 1u);
    EXPECT_EQ(Labels(rows[1]), (std::vector<std::u16string>{u"Single Notes", u"Voice", u"Bass", u"SFX",
                                                            u"Drums / Unpitched", u"Chords"}));
    EXPECT_EQ(DLTracks[track].tables->layers[0].settingWord, InputDeviceTable[2].source.deviceId)
        << "the unplugged device lost its layer binding";

    // The third slider, Timbre, belongs to MPE alone. In the last case the MPE bit is still set,
    // but the off bit wins and leaves just the button.
    const struct {
        uint32_t flags;
        std::vector<std::u16string> labels;
    } cases[] = {
        {kInputDeviceMpeOff, {u"MPE Off", u"Pitch Bend", u"Aftertouch"}},
        {kInputDeviceMpe, {u"MPE On", u"Pitch Bend", u"Aftertouch", u"Timbre"}},
        {kInputDeviceOff | kInputDeviceMpe, {u"Off"}},
    };
    for (const auto& c : cases) {
        // The whole word is replaced, so no flag of the previous case is carried into the next.
        InputDeviceTable[0].flags = kInputDeviceConnected | c.flags;
        EXPECT_EQ(Labels(Rows()[0]), c.labels) << "flags " << c.flags;
    }
}

TEST_F(InputPanelTest, TheMpeButtonCyclesThroughThreeStates) {
    uint32_t& flags = InputDeviceTable[0].flags;
    flags = kInputDeviceConnected | kInputDeviceMpeOff;
    // Starts from MPE off, so four clicks go once round the three states and one step further,
    // which shows that the cycle closes.
    const std::u16string expected[] = {u"MPE On", u"Off", u"MPE Off", u"MPE On"};
    for (const std::u16string& label : expected) {
        InputPanelSubEntryClicked(0, 0, false);
        EXPECT_EQ(Rows()[0].subEntries[0].label, label);
    }
    // The labels alone could hide a leftover bit; exactly one of the three state bits may remain.
    EXPECT_EQ(flags & (kInputDeviceMpe | kInputDeviceMpeOff | kInputDeviceOff), kInputDeviceMpe);
}

TEST_F(InputPanelTest, SlidersShowAndSetTheMasterKeySettings) {
    InputDeviceTable[0].flags = kInputDeviceConnected | kInputDeviceMpe;
    // The values are fractions of each slider's full scale: 0.5 of 96 semitones is 48, and 0.25 of
    // 100 percent is 25. Entry 0 is the MPE button, so slider n is kept in element n - 1 of the
    // block.
    DLSetKeysValue(0, 1, 0.5f);
    DLSetKeysValue(0, 2, 0.25f);
    InputAssignment* master = InputDeviceLayerEntry(&InputDeviceTable[0], 0, false);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->keysMpe, nullptr) << "the MPE block was not made for an MPE device";
    EXPECT_FLOAT_EQ(master->keysMpe[0].value, 48.0f);
    master->keysMpe[0].on = 1;
    master->keysMpe[1].on = 1;
    const std::vector<InputPanelRow> rows = Rows();
    EXPECT_EQ(rows[0].subEntries[1].valueText, u"48 st");
    EXPECT_FLOAT_EQ(rows[0].subEntries[1].position, 0.5f);
    EXPECT_EQ(rows[0].subEntries[2].valueText, u"25%");
    // The last argument makes this a toggle click, which goes by the present value: 25 is set, so
    // it drops to 0, and from 0 the next click goes to 100.
    InputPanelSubEntryClicked(0, 2, true);
    EXPECT_FLOAT_EQ(master->keysMpe[1].value, 0.0f) << "a toggle click should send a set value to 0";
    InputPanelSubEntryClicked(0, 2, true);
    EXPECT_FLOAT_EQ(master->keysMpe[1].value, 100.0f) << "a toggle click should send 0 to full scale";
}

TEST_F(InputPanelTest, DraggingASliderSetsTheFractionOfItsTravel) {
    InputDeviceTable[0].flags = kInputDeviceConnected | kInputDeviceMpeOff;
    // The slider starts at 100 and is 120 wide, so 160 is its middle and gives half of 96, or 48.
    // Positions beyond the ends are held to the range: 300 gives 96 and 50 gives 0. The cases run
    // in order, and a second drag to 160 is not taken because the value is already 48.
    const struct {
        int32_t x;
        bool taken;
        float range;
    } drags[] = {{110, true, 0.0f}, {160, true, 48.0f}, {160, false, 48.0f}, {300, true, 96.0f}, {50, true, 0.0f}};
    for (const auto& d : drags) {
        EXPECT_EQ(InputPanelSliderDragged(0, 1, d.x, 100, 120, 20), d.taken) << "x " << d.x;
        const InputAssignment* master = InputDeviceLayerEntry(&InputDeviceTable[0], 0, false);
        ASSERT_NE(master, nullptr);
        EXPECT_FLOAT_EQ(master->keysStandard[0].value, d.range) << "x " << d.x;
    }
}

TEST_F(InputPanelTest, AnAudioInputIsRefusedWhileEarlierAudioIsBusy) {
    FixtureTrack table;
    // The refusals are tried with a track armed for input.
    InputLayerTrack = AddTrack(table, true);
    InputDevice& mic = InputDeviceTable[1];
    RecordingActive = 1;
    DLSelectInput(&mic, true);
    EXPECT_EQ(mic.flags & kInputDeviceSelected, 0u) << "the input was selected while earlier audio is processed";
    EXPECT_EQ(std::u16string(TimedStatusText),
              u"Please try selecting the audio input again in a moment.\n \nKorvo is currently processing earlier audio.");
    // The first cause is cleared before the second is set, so the next text can only come from the
    // capture.
    RecordingActive = 0;
    CaptureRecordingFlags[0] = 1;
    DLSelectInput(&mic, true);
    EXPECT_EQ(mic.flags & kInputDeviceSelected, 0u);
    EXPECT_EQ(std::u16string(TimedStatusText), u"Please try selecting the audio input again in a moment.\n \nKorvo is "
                                               u"currently processing audio from another input.");
    CaptureRecordingFlags[0] = 0;
    // Both causes are cleared by now, so this is a plain selection of a MIDI device.
    DLSelectInput(&InputDeviceTable[0], true);
    EXPECT_NE(InputDeviceTable[0].flags & kInputDeviceSelected, 0u) << "a MIDI device could not be selected";
}

TEST_F(InputPanelTest, TheRecordingHintNamesWhatIsMissing) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, 0}, FixtureLayer{4, 0}};
    const int32_t track = AddTrack(table, true);
    DLLayer* layers = DLTracks[track].tables->layers;
    std::u16string(u"Piano").copy(layers[0].name, 127);
    std::u16string(u"Bass").copy(layers[1].name, 127);
    EXPECT_EQ(InputHintText(), u"") << "a hint was shown while nothing records";
    // From here each step supplies what the previous hint asked for, so the hint moves on: no
    // layer selected, one selected without a device, two without a device, and then devices that
    // are not there.
    InputLayerTrack = track;
    EXPECT_EQ(InputHintText(), u"Select layer to record from the Layers panel");
    layers[0].flags |= kLayerSelected;
    EXPECT_EQ(InputHintText(), u"Start playing MIDI device, or select an audio device for Piano from the Input panel");
    layers[1].flags |= kLayerSelected;
    EXPECT_EQ(InputHintText(), u"Start playing MIDI device to record to the selected layers\n \nOr, individually "
                               u"select each layer from the Layers panel, and then an input from the Input panel");
    // An id that is in no record of the table, so the hint can only speak of "the recording
    // device". Both layers lack a connected device here, and the first one is named.
    layers[0].settingWord = 999;
    layers[1].settingWord = InputDeviceTable[2].source.deviceId;
    EXPECT_EQ(InputHintText(), u"The recording device for Piano does not appear to be connected/switched on");
    // With Piano on a connected device the hint turns to Bass. The unplugged device still has its
    // record, which is why its name can be quoted.
    layers[0].settingWord = InputDeviceTable[0].source.deviceId;
    EXPECT_EQ(InputHintText(), u"'Unplugged' for Bass does not appear to be connected/switched on");
    EXPECT_EQ(std::u16string(PanelName(11)), u"Layers");
    EXPECT_EQ(std::u16string(PanelName(14)), u"Input");
    // A number without a panel name gives an empty text.
    EXPECT_EQ(std::u16string(PanelName(15)), u"");
}

TEST_F(InputPanelTest, TheLearningHintsFollowWhatIsChosenAndTheSelectedLayers) {
    EXPECT_EQ(InputHintText(), u"") << "a hint was given with learn mode off";
    // Learn mode is switched on before any track exists, which is the one case where the hint asks
    // for layers to be added.
    MidiLearnMode = 1;
    EXPECT_NE(InputHintText().find(u"add and select them from the Layers panel."), std::u16string::npos)
        << "without a current track the hint should ask to add layers";
    FixtureTrack table;
    table.layers = {FixtureLayer{3, kLayerSelected}, FixtureLayer{4, 0}};
    const int32_t track = AddTrack(table, true);
    InputDevice* keys = &InputDeviceTable[0];
    std::u16string(u"Lead").copy(DLTracks[track].tables->layers[0].name, 127);
    // State 1 is learning with nothing chosen yet, and state 2 has a controller or a key chosen,
    // with -1 for the one not in use. The count is the number of connections already made: 0
    // brings the hint for a first one, and 1 or 2 the hint for additional ones. The hints also
    // depend on whether no layer, one layer or several are selected.
    const struct {
        const char* what;
        uint32_t state;
        int controller;
        int key;
        uint32_t count;
        uint32_t selectedLayers;  // of the two
        const char16_t* title;
        const char16_t* contains;
    } cases[] = {
        {"nothing chosen, a layer selected", 1, -1, -1, 0, 1, u"",
         u"from the Input panel.\n \nTo apply control to all layers, first select Master from the Layers panel."},
        {"nothing chosen, none selected", 1, -1, -1, 0, 0, u"", u"first select them from the Layers panel."},
        {"controller, first connection", 2, 1, -1, 0, 0, u"Modulation",
         u"controlled by Modulation on input Keys.\n \nOption-click Layers and Input panel sliders to control them."
         u"\n \nExisting connections are highlighted."},
        {"controller, one layer", 2, 1, -1, 2, 1, u"Modulation",
         u"Select additional Korvo effect/sound sliders to be controlled by Modulation on input Keys, for Lead."
         u"\n \nSelect Master and then Option-click"},
        {"controller, two layers", 2, 1, -1, 0, 2, u"Modulation", u"on input Keys, for multiple layers."},
        {"key, first setting", 2, -1, 60, 0, 0, u"C4",
         u"Set sliders for Korvo sounds/effects to be placed by key C4 on input Keys.\n \nTip: Click a Sound folder"},
        {"key, later settings", 2, -1, 60, 1, 0, u"C4", u"Set sliders for any additional Korvo sounds/effects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Selects the first layers up to the case's number and clears the others: 1 selects only
        // Lead, 2 selects both, and 0 neither.
        for (uint32_t k = 0; k < 2; ++k) {
            uint32_t& flags = DLTracks[track].tables->layers[k].flags;
            flags = k < c.selectedLayers ? (flags | kLayerSelected) : (flags & ~kLayerSelected);
        }
        MidiLearnMode = c.state;
        MidiLearnController = static_cast<int8_t>(c.controller);
        MidiLearnPitch = static_cast<int8_t>(c.key);
        // An input is given only in state 2, where the hint has to name it.
        MidiLearnInput = c.state == 2 ? keys : nullptr;
        MidiLearnCount = c.count;
        EXPECT_EQ(InputHintTitle(), c.title);
        // Looks for a part of the hint, as the whole text may say more than the case is about.
        EXPECT_NE(InputHintText().find(c.contains), std::u16string::npos)
            << "the hint does not say what to do next: " << std::string(InputHintText().begin(), InputHintText().end());
    }
    // TearDown does not set these itself, so they are put back here; with learn mode left on, a
    // later test would get a learning hint where it expects none.
    MidiLearnMode = 0;
    MidiLearnController = MidiLearnPitch = -1;
    MidiLearnInput = nullptr;
}

TEST_F(InputPanelTest, TheAssignButtonTurnsMidiLearnOnAndOff) {
    // The presses build on each other, as the mode is not reset between them. The first three
    // leave it off, the plain press turns it on, the double click leaves it on, and the last press
    // turns it off again.
    const struct {
        uint32_t control;
        bool doubleClick, contextPress, release;
        uint32_t learnAfter;
    } presses[] = {
        {55, false, false, true, 0},   // a release does nothing
        {55, false, true, false, 0},   // nor does a context press
        {31, false, false, false, 0},  // nor another control
        {55, false, false, false, 1},
        {55, true, false, false, 1},
        {55, false, false, false, 0},
    };
    for (const auto& p : presses) {
        // The result is 1 whether or not the press changes anything, so only the mode shows what
        // it did.
        EXPECT_EQ(InputPanelAssignButton(p.control, p.doubleClick, p.contextPress, p.release), 1);
        EXPECT_EQ(MidiLearnMode, p.learnAfter) << "control " << p.control << (p.release ? " released" : " pressed");
    }
}

TEST_F(InputPanelTest, BusyInputRefusesDocumentChangesWithItsReason) {
    FixtureTrack table;
    const int32_t track = AddTrack(table, true);
    // Asked first with nothing running, so that a refusal below is due to the state its case sets.
    EXPECT_FALSE(DLCheckInputBusy(1, -1)) << "idle input refused a change";
    // A track of -1 asks about input in general. The capture refuses that, but not a change to
    // track 7, which is not the one being recorded.
    const struct {
        const char* what;
        bool capture, processing, loading, practice;
        int32_t forEdit, track;
        bool busy;
        const char16_t* text;
    } cases[] = {
        {"a capture", true, false, false, false, 1, -1, true, u"Please stop recording first"},
        {"a capture, another track", true, false, false, false, 1, 7, false, u""},
        {"processing", false, true, false, false, 0, -1, true,
         u"Please wait for recorded audio to be processed, or cancel it by clicking Stop"},
        {"loading", false, false, true, false, 0, -1, true, u"Please wait for audio to be loaded"},
        {"a practice take", false, false, false, true, 1, -1, true,
         u"Please wait for practice session to finish recording, or cancel it by clicking Stop"},
    };
    for (const auto& c : cases) {
        CaptureRecordingFlags[0] = c.capture ? 1 : 0;
        RecordingActive = c.processing ? 1 : 0;
        // Processing sets both flags and loading only this one. The processing case therefore also
        // shows that its own text is chosen over the one for loading.
        FeppingActive = c.loading || c.processing ? 1 : 0;
        PracticeTakeRecording = c.practice;
        // Cleared for each case, or the one that expects no text would still find the message of
        // the case before it.
        TimedStatusText[0] = 0;
        EXPECT_EQ(DLCheckInputBusy(c.forEdit, c.track), c.busy) << c.what;
        EXPECT_EQ(std::u16string(TimedStatusText), c.text) << c.what;
    }
    (void)track;
}

}  // namespace
