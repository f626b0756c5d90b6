// The input-device table over fixture device lists: audio inputs and MIDI sources matched by name within
// their kind, records kept for unplugged devices, the 128-record limit, the recording input reset when
// its device goes, the layer entries, and the MPE decision with the connections each mode makes and the
// zone it gives the device's held notes.
#include <gtest/gtest.h>

#include "audio_io/capture/device_lists.h"
#include "fake_midi_system.h"
#include "audio_io/input_layers/current_input.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/midi/midi_input_start.h"
#include "gui/gui_panels.h"

namespace {

// Drives the input-device table through its audio and MIDI updates, from device lists the tests
// write straight into the global source tables. ListAudio and ListMidi each replace a whole list
// and then run the matching update, so a second call with fewer names acts as unplugging. The
// table, the lists, the panels and the recording input are globals, which is why the fixture
// clears them around a test and puts the earlier panels back at the end.
class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMidiSystem(std::make_unique<FakeMidiSystem>());
        InputDevicesReset();
        RecordingDeviceCount = 0;
        MidiSourceTable.count = 0;
        // The member starts empty, so the swap also empties GuiPanels and a panel pushed by a test
        // is the only one there. TearDown swaps the earlier panels back.
        savedPanels_.swap(GuiPanels);
    }
    void TearDown() override {
        InputDevicesReset();
        RecordingDeviceCount = 0;
        MidiSourceTable.count = 0;
        CurrentInputSource = InputSource();
        GuiPanels.swap(savedPanels_);
        SetMidiSystem(nullptr);
    }
    static void ListAudio(std::initializer_list<const char16_t*> names) {
        RecordingDeviceCount = 0;
        for (const char16_t* name : names) {
            RecordingDevice& slot = RecordingDevices[RecordingDeviceCount++];
            slot.uid = name;
            std::u16string(name).copy(slot.name, 255);
            // copy() writes no terminator, so the zero is added at the name's full length; names
            // must therefore be no longer than the 255 characters copied.
            slot.name[std::u16string(name).size()] = 0;
        }
        DLUpdateAudioInputDevices();
    }
    static void ListMidi(std::initializer_list<const char16_t*> names) {
        MidiSourceTable.count = 0;
        for (const char16_t* name : names) {
            const uint32_t s = MidiSourceTable.count++;
            std::u16string(name).copy(MidiSourceTable.names[s], 255);
            MidiSourceTable.names[s][std::u16string(name).size()] = 0;
            // Ids follow the position in the list and not the name: the first source gets 1000,
            // the second 1001.
            MidiSourceTable.uniqueIds[s] = 1000 + s;
        }
        DLUpdateMidiInputDevices();
    }
    std::vector<GuiPanel> savedPanels_;
};

TEST_F(InputDevicesTest, DevicesAreMatchedByNameWithinTheirKind) {
    ListAudio({u"USB Mic", u"USB Mic", u"Keys"});
    ListMidi({u"Keys"});
    // Four listed names give three records: both USB Mics share record 0, the audio Keys is 1 and
    // the MIDI Keys is 2.
    ASSERT_EQ(InputDeviceCount, 3u) << "two recording devices of one name should share a record, and a MIDI "
                                       "source of an audio device's name should have its own";
    EXPECT_EQ(InputDeviceTable[0].source.kind, kInputKindAudio);
    EXPECT_EQ(InputDeviceTable[2].source.kind, kInputKindMidi);
    EXPECT_EQ(InputDeviceTable[2].source.midiUniqueId, 1000u);
    // The connected bit is masked out so that the rest can be compared exactly; a stray extra flag
    // would fail here.
    EXPECT_EQ(InputDeviceTable[0].flags & ~kInputDeviceConnected, kInputDeviceNew)
        << "a new audio input should be marked new, its file read";
    EXPECT_NE(InputDeviceTable[0].flags & kInputDeviceConnected, 0u);
    const InputAssignment* master = InputDeviceLayerEntry(&InputDeviceTable[0], 0, false);
    ASSERT_NE(master, nullptr) << "an audio input without a file should get the defaults";
    ASSERT_TRUE(master->fepperSetting);
    EXPECT_EQ(*master->fepperSetting, 0u);
    EXPECT_EQ(*InputDeviceLayerEntry(&InputDeviceTable[0], 7, false)->fepperSetting, 2u) << "Bass analyses as bass";
}

TEST_F(InputDevicesTest, AnUnpluggedDeviceKeepsItsRecordAndIdAndComesBackConnected) {
    ListAudio({u"Mic A", u"Mic B"});
    const uint32_t id = InputDeviceTable[1].source.deviceId;
    // Copied while the device is still listed, so the next update finds the recording input gone.
    CurrentInputSource = InputDeviceTable[1].source;
    ListAudio({u"Mic A"});
    ASSERT_EQ(InputDeviceCount, 2u);
    EXPECT_EQ(InputDeviceTable[1].flags & kInputDeviceConnected, 0u);
    EXPECT_EQ(CurrentInputSource.kind, kInputKindNone) << "recording from a vanished input should be reset";
    // Listed in the opposite order on purpose: Mic B is now first in the list but must return to
    // record 1, which matching by position would not do.
    ListAudio({u"Mic B", u"Mic A"});
    ASSERT_EQ(InputDeviceCount, 2u);
    EXPECT_EQ(InputDeviceTable[1].source.deviceId, id);
    EXPECT_NE(InputDeviceTable[1].flags & kInputDeviceConnected, 0u);
}

TEST_F(InputDevicesTest, AFullTableIgnoresFurtherDevices) {
    std::vector<std::u16string> names;
    // Builds 129 different names, one more than the table holds, since equal names would share a
    // record. The two letters count in 26s: k = 0 gives "Mic Aa", and k = 128 gives 128 / 26 = 4
    // and 128 % 26 = 24, so "Mic Ey".
    for (int k = 0; k < 129; ++k) names.push_back(u"Mic " + std::u16string(1, static_cast<char16_t>(u'A' + k / 26)) +
                                                  std::u16string(1, static_cast<char16_t>(u'a' + k % 26)));
    RecordingDeviceCount = 0;
    for (const auto& name : names) {
        RecordingDevice& slot = RecordingDevices[RecordingDeviceCount++];
        name.copy(slot.name, 255);
        slot.name[name.size()] = 0;
    }
    DLUpdateAudioInputDevices();
    EXPECT_EQ(InputDeviceCount, kInputDeviceCapacity);
}

TEST_F(InputDevicesTest, LayerEntriesGrowByOneOnlyWhenAsked) {
    ListMidi({u"Keys"});
    InputDevice* device = &InputDeviceTable[0];
    const size_t before = device->assignments.size();
    // A plain lookup must not add an entry, or the size check after the next call would be off by
    // one.
    EXPECT_EQ(InputDeviceLayerEntry(device, 40, false), nullptr);
    InputAssignment* made = InputDeviceLayerEntry(device, 40, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(device->assignments.size(), before + 1);
    EXPECT_EQ(made->layerId, 40u);
    EXPECT_FALSE(made->keysStandard);
    // Asking again with creation allowed must find the entry just made, not append a second one
    // for layer 40.
    EXPECT_EQ(InputDeviceLayerEntry(device, 40, true), made);
    EXPECT_EQ(device->assignments.size(), before + 1);
}

TEST_F(InputDevicesTest, InputSourcesAreEqualByKindAndDeviceId) {
    // The pairs differ in one respect at a time: midi and audio share device id 3 and differ in
    // kind, while midi and other share the kind but have ids 3 and 4. A null source counts as
    // equal to one of kind none.
    const InputSource none{kInputKindNone, 0, u"", 0, 0};
    const InputSource midi{kInputKindMidi, 5, u"", 3, 0};
    const InputSource audio{kInputKindAudio, 0, u"x", 3, 0};
    const InputSource other{kInputKindMidi, 9, u"", 4, 0};
    EXPECT_TRUE(InputSourceEquals(nullptr, &none));
    EXPECT_TRUE(InputSourceEquals(&midi, &midi));
    EXPECT_FALSE(InputSourceEquals(&midi, &audio));
    EXPECT_FALSE(InputSourceEquals(&midi, &other));
    EXPECT_FALSE(InputSourceEquals(&midi, nullptr));
}

TEST_F(InputDevicesTest, TheMpeDecisionConnectsItsModesControllers) {
    GuiPanel panel;
    panel.id = 2;
    panel.serial = 77;
    // These row ids are the effects the controllers are expected to reach in the cases below.
    for (uint64_t type : {1, 6, 9, 15}) {
        PanelItem row;
        row.id = type;
        panel.rows.push_back(row);
    }
    GuiPanels.push_back(panel);
    ListMidi({u"Expressive", u"Plain"});
    InputDevice& mpe = InputDeviceTable[0];
    InputDevice& plain = InputDeviceTable[1];
    // Only this device has sent timbre when its decision is made; the plain one has not and ends
    // up with MPE off.
    mpe.flags |= kInputDeviceSentTimbre;
    // Held notes of the armed track: two of the device on channel 3, one already zoned, one on channel 4.
    InputLayerTrack = 0;
    DLLiveNoteTable.clear();
    for (const auto& [channel, zone] : {std::pair{3, 0}, std::pair{3, 1}, std::pair{4, 0}}) {
        DLAddLiveNote(3, &mpe.source, 60, static_cast<uint8_t>(channel), static_cast<uint32_t>(zone), 0, 0);
    }
    // Decides with channel 3 and zone 2. Of the three held notes only the first, on channel 3 with
    // zone 0, may change.
    DLDetectMpe(&mpe, 3, 2);
    EXPECT_EQ(DLLiveNoteTable[0].zone, 2u) << "a held note on the channel should take the zone it was played in";
    EXPECT_EQ(DLLiveNoteTable[1].zone, 1u) << "a zoned note changed zone";
    EXPECT_EQ(DLLiveNoteTable[2].zone, 0u) << "a note of another channel took the zone";
    DLLiveNoteTable.clear();
    InputLayerTrack = -1;
    DLDetectMpe(&plain, 0, 0);
    // Both modes lead controller 124 to row 15, but 123 and 120 go to row 6 with MPE and to row 1
    // without it. Controller 74 is checked for MPE alone.
    const struct {
        InputDevice* device;
        uint32_t flag;
        uint32_t controller;
        uint64_t effect;
    } cases[] = {
        {&mpe, kInputDeviceMpe, 124, 15}, {&mpe, kInputDeviceMpe, 123, 6},  {&mpe, kInputDeviceMpe, 120, 6},
        {&mpe, kInputDeviceMpe, 74, 9},   {&plain, kInputDeviceMpeOff, 124, 15}, {&plain, kInputDeviceMpeOff, 123, 1},
        {&plain, kInputDeviceMpeOff, 120, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NE(c.device->flags & c.flag, 0u);
        const auto& list = InputDeviceLayerEntry(c.device, 0, false)->controllers[c.controller];
        ASSERT_EQ(list.size(), 1u) << "controller " << c.controller << " should drive one slider";
        // The record names the panel by its serial, 77, and not by its id, 2.
        EXPECT_EQ(list[0], (ControllerRecord{0, 77, c.effect, ~0ull, 0})) << "controller " << c.controller;
    }
    const uint32_t decided = plain.flags;
    // Timbre now arrives after the decision. The flag that led the first device to MPE must not
    // change a device already marked MPE off.
    plain.flags |= kInputDeviceSentTimbre;
    DLDetectMpe(&plain, 0, 0);
    EXPECT_EQ(plain.flags & kInputDeviceMpe, 0u) << "a decided device should not decide again";
    (void)decided;
}

}  // namespace
