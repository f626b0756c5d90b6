// MIDI input ports on a fake MIDI system: sources becoming devices and their controllers, bytes sent
// by a source reaching the device's stored controller positions through the main-thread queue, the
// 14-bit controller pairs, RPN 6 setting the MPE zones, controller 121, member-channel values held
// back to the next message time, poly pressure on a member channel, and source-list changes; and the
// start and stop on the machine's own MIDI system, which needs no sequencer.
#include <gtest/gtest.h>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/midi/midi_input_start.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/playback/transport.h"
#include "document/analysis/input_activity.h"
#include "fake_midi_system.h"
#include "platform/main_queue.h"
#include "render/playback_state.h"

namespace {

// Runs two fake sources through the real start, so each test has two connected devices with their
// own port controllers. Some tests send bytes through the fake system and run the queue; others
// call HandleMessage directly to choose the exact message time, on which the holding back of MPE
// values depends.
class MidiInputPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeMidiSystem>();
        system = fake.get();
        system->sources = {{101, u"Keys"}, {202, u"Pads"}};
        SetMidiSystem(std::move(fake));
        InputDevicesReset();
        DLLiveNoteTable.clear();
        DrainMainQueue();
        ASSERT_EQ(DLMidiStart(), 0);
        PlaybackActive = true;
        PlaybackTimeCache = 5.0f;
        PlayPosition = 0;
    }
    void TearDown() override {
        // Runs leftover messages while the port controllers are still there, before the stop frees
        // them.
        DrainMainQueue();
        DLMidiStop();
        InputDevicesReset();
        DLLiveNoteTable.clear();
        InputLayerTrack = -1;
        PlaybackActive = false;
        PlaybackTimeCache = 0.0f;
        PlayPosition = kNoPlayPosition;
        SetMidiSystem(nullptr);
    }

    // Looks a device up by name, so the tests do not depend on the table's order. A fatal
    // assertion cannot be used in a function that returns a value, so a missing name records a
    // failure and returns entry 0.
    InputDevice& Device(const char16_t* name) {
        for (uint32_t k = 0; k < InputDeviceCount; ++k) {
            if (std::u16string(InputDeviceTable[k].name) == name) return InputDeviceTable[k];
        }
        ADD_FAILURE() << "no device for the source";
        return InputDeviceTable[0];
    }
    // Needs a connected device: after a disconnect or a stop the port controller is null.
    MIDILivePortCntrl& Controller(const char16_t* name) { return *Device(name).portController; }

    // A live note of the device being held, as the note-on of the live input leaves it.
    int32_t HoldNote(InputDevice& device, uint8_t key, uint8_t channel, uint32_t zone) {
        // Adds the live note straight to the table, without a sound note or a track behind it, and
        // returns its index in DLLiveNoteTable.
        InputLayerTrack = 0;
        return DLAddLiveNote(1, &device.source, key, channel, zone, 0, 0);
    }

    FakeMidiSystem* system = nullptr;
};

TEST_F(MidiInputPortsTest, SourcesBecomeConnectedDevicesWhoseBytesReachTheMainThread) {
    EXPECT_EQ(system->ClientName(), "MIDI Echo");
    ASSERT_EQ(InputDeviceCount, 2u) << "each MIDI source should have become one device";
    // The mask holds one bit more than the expected value, so the check also demands that 0x100 is
    // clear.
    InputDevice& keys = Device(u"Keys");
    EXPECT_EQ(keys.flags & 0x70000105u, 0x70000005u)
        << "a new, connected MIDI device lacks its flags, or its configuration file was not read";
    EXPECT_EQ(keys.source.midiUniqueId, 101u);
    ASSERT_NE(keys.portController, nullptr);
    EXPECT_EQ(system->portNames[101], "Input port");

    ASSERT_TRUE(system->Send(101, {0xB0, 0x07, 0x64}));
    EXPECT_EQ(keys.positions[7][0], 0) << "the controller moved before the main thread ran the message";
    DrainMainQueue();
    // The data byte 0x64 is 100, stored as the upper seven bits of a 14-bit position: 100 x 128 =
    // 12800.
    EXPECT_EQ(keys.positions[7][0], 100 * 128) << "controller 7 did not reach the device";
    EXPECT_EQ(Device(u"Pads").positions[7][0], 0) << "one device's controller moved another's";
}

TEST_F(MidiInputPortsTest, AMessageQueuedForAFreedPortIsDropped) {
    // The order matters: the message is queued while the port exists, the port is then freed, and
    // only after that does the queue run.
    ASSERT_TRUE(system->Send(202, {0xB0, 0x07, 0x64}));
    DLStopMidiDevices();
    DrainMainQueue();  // must not reach the freed controller
    EXPECT_EQ(Device(u"Pads").portController, nullptr);
}

// Controllers 0 to 31 carry the upper seven bits and the controller 32 higher carries the lower
// seven. So 7 and 39 are a pair: 100 and 5 give 12800 + 5 = 12805, which is stored under 39.
// Controller 64 belongs to no such pair and keeps its plain value.
TEST_F(MidiInputPortsTest, ControllerPairsGiveFourteenBitValues) {
    InputDevice& keys = Device(u"Keys");
    MIDILivePortCntrl& controller = Controller(u"Keys");
    controller.HandleMessage(0xB0, 7, 100, 1.0f);
    EXPECT_EQ(keys.positions[7][0], 100 * 128) << "the MSB alone should give MSB x 128";
    controller.HandleMessage(0xB0, 39, 5, 1.0f);
    EXPECT_EQ(keys.positions[39][0], 100 * 128 + 5) << "controller 39 should carry the whole 14-bit pair";
    controller.HandleMessage(0xB0, 7, 90, 1.0f);
    EXPECT_EQ(keys.positions[7][0], 90 * 128) << "a new MSB should clear the LSB";
    controller.HandleMessage(0xB0, 64, 127, 1.0f);
    EXPECT_EQ(keys.positions[64][0], 127) << "a 7-bit controller kept the wrong value";
    controller.HandleMessage(0xB0, 97, 3, 1.0f);
    EXPECT_EQ(keys.positions[97][0], 0) << "controllers 96..99 should be ignored";
}

TEST_F(MidiInputPortsTest, RpnSixSetsTheZonesAndControllerTwentyOneEndsThem) {
    InputDevice& keys = Device(u"Keys");
    keys.flags |= kInputDeviceMpe;
    MIDILivePortCntrl& controller = Controller(u"Keys");
    EXPECT_EQ(controller.MpeZone(15), 1u) << "with the initial counts every channel is in the lower zone";
    // Controllers 101 and 100 select the parameter, here 0 and 6, and controller 6 then gives its
    // value. The selection has to come first, as controller 6 alone does not say what it sets.
    controller.HandleMessage(0xB0, 101, 0, 1.0f);
    controller.HandleMessage(0xB0, 100, 6, 1.0f);
    controller.HandleMessage(0xB0, 6, 4, 1.0f);
    // Four members make channel 0 the master and 1 to 4 its members, so channel 5 is the first
    // outside. The role is 1 for the master and 2 for a member.
    EXPECT_EQ(controller.LowerZoneMembers(), 4);
    EXPECT_EQ(controller.MpeZone(4), 1u);
    EXPECT_EQ(controller.MpeZone(5), 0u) << "channel 5 should lie outside every zone";
    EXPECT_EQ(controller.MpeChannelRole(0), 1u);
    EXPECT_EQ(controller.MpeChannelRole(3), 2u);

    // The low half of the status byte is the channel, here 5, and the second data byte is the
    // upper one: 0x50 x 128 = 10240.
    controller.HandleMessage(0xE5, 0x00, 0x50, 1.0f);
    EXPECT_EQ(keys.positions[124][5], 0x50 * 128) << "a bend outside the zones should be delivered at once";
    // Sent at the same time, 1.0, as the bend before it, but on the zone's master, so it waits and
    // the stored position stays at rest.
    controller.HandleMessage(0xE0, 0x00, 0x30, 1.0f);
    EXPECT_EQ(keys.positions[124][0], 8192) << "a bend on the zone's master should be held to the next time";
    // Its later time releases the held bend, 0x30 x 128 = 6144, and the controller itself sets the
    // member count to 0. The bend is not put back to rest by it.
    controller.HandleMessage(0xB0, 121, 0, 2.0f);
    EXPECT_EQ(keys.positions[124][0], 0x30 * 128) << "the held master bend was not delivered at the next time";
    EXPECT_EQ(controller.LowerZoneMembers(), 0);
    // Same time as the message before it, yet not held, because channel 3 no longer belongs to a
    // zone.
    controller.HandleMessage(0xE3, 0x00, 0x20, 2.0f);
    EXPECT_EQ(keys.positions[124][3], 0x20 * 128) << "after controller 121 a bend should be delivered at once";
}

TEST_F(MidiInputPortsTest, MemberBendAndTimbreWaitForTheNextTimeWithTheMastersValue) {
    InputDevice& keys = Device(u"Keys");
    keys.flags |= kInputDeviceMpe;
    MIDILivePortCntrl& controller = Controller(u"Keys");
    // No zone has been set up: with the initial counts channel 3 is already a member of the lower
    // zone.
    const int32_t live = HoldNote(keys, 60, 3, 1);
    controller.HandleMessage(0xE3, 0x00, 0x60, 1.0f);
    controller.HandleMessage(0xB3, 74, 80, 1.0f);
    EXPECT_EQ(DLLiveNoteTable[live].positions[0], 8192) << "a member bend at the same time should be held";
    EXPECT_EQ(DLLiveNoteTable[live].positions[2], 64) << "a member timbre at the same time should be held";
    // A note-off for another channel and a key that is not held. It matters only for its time,
    // 1.5, which ends the wait of the values sent at 1.0.
    controller.HandleMessage(0x89, 0x10, 0x00, 1.5f);
    EXPECT_EQ(DLLiveNoteTable[live].positions[0], 0x60 * 128) << "the held bend did not reach the member's note";
    EXPECT_EQ(DLLiveNoteTable[live].positions[2], 80) << "the held timbre did not reach the member's note";
    // The bend reached only the note on channel 3. No master value was sent, so the device's own
    // position for that channel stays at 8192.
    EXPECT_EQ(keys.positions[124][3], 8192) << "a member's value without a master value should not move the device";
}

TEST_F(MidiInputPortsTest, PolyPressureReachesTheKeyOnlyOutsideMemberChannels) {
    InputDevice& keys = Device(u"Keys");
    keys.flags |= kInputDeviceMpe;
    MIDILivePortCntrl& controller = Controller(u"Keys");
    const int32_t member = HoldNote(keys, 60, 3, 1);
    // Status 0xA3 is poly pressure on channel 3, a member channel, where it is not applied even
    // though key 60 is held there.
    controller.HandleMessage(0xA3, 60, 100, 1.0f);
    EXPECT_EQ(DLLiveNoteTable[member].positions[1], 0) << "poly pressure on a member channel should be dropped";

    InputDevice& pads = Device(u"Pads");
    // With MPE off the channel belongs to no zone, so the pressure goes straight to the note that
    // holds key 36.
    pads.flags |= kInputDeviceMpeOff;
    const int32_t plain = HoldNote(pads, 36, 0, 0);
    Controller(u"Pads").HandleMessage(0xA0, 36, 90, 1.0f);
    EXPECT_EQ(DLLiveNoteTable[plain].positions[1], 90) << "poly pressure did not reach the held key";
}

// The same message is sent in both modes. Nothing is kept from recorder mode: the position moves
// only when the controller is sent again after StartListening.
TEST_F(MidiInputPortsTest, RecorderModeTakesNoControllers) {
    MIDILivePortCntrl& controller = Controller(u"Keys");
    controller.StartRecorder();
    controller.HandleMessage(0xB0, 7, 100, 1.0f);
    EXPECT_EQ(Device(u"Keys").positions[7][0], 0) << "a controller reached the live input in recorder mode";
    controller.StartListening();
    controller.HandleMessage(0xB0, 7, 100, 1.0f);
    EXPECT_EQ(Device(u"Keys").positions[7][0], 100 * 128);
}

TEST_F(MidiInputPortsTest, SourceListChangesAddAndDisconnectDevices) {
    // Nothing in the source list has changed here, and a notification of this kind must leave the
    // devices alone.
    OnMidiNotification(5);
    EXPECT_EQ(InputDeviceCount, 2u) << "a notification other than added or removed changed the devices";

    system->sources.push_back({303, u"Drums"});
    DLPollMidiSources();
    ASSERT_EQ(InputDeviceCount, 3u) << "an added source did not become a device";
    EXPECT_NE(Device(u"Drums").flags & kInputDeviceConnected, 0u);

    // The first source is Keys. Its device stays in the table when the source goes, without its
    // connected flag and port controller.
    system->sources.erase(system->sources.begin());
    DLPollMidiSources();
    InputDevice& keys = Device(u"Keys");
    EXPECT_EQ(keys.flags & kInputDeviceConnected, 0u) << "a removed source still reads as connected";
    EXPECT_EQ(keys.portController, nullptr);
    // Copied before the source returns, so the check below can tell a reused device from a new one
    // under the same name.
    const uint32_t id = keys.source.deviceId;

    system->sources.push_back({101, u"Keys"});
    DLPollMidiSources();
    EXPECT_EQ(InputDeviceCount, 3u) << "a source plugged in again should reuse its device";
    EXPECT_EQ(Device(u"Keys").source.deviceId, id);
    EXPECT_NE(Device(u"Keys").flags & kInputDeviceConnected, 0u);
}

TEST_F(MidiInputPortsTest, WithoutAMidiServiceTheStartListsNothing) {
    // SetUp has already started the input on a working system, so that is stopped and its devices
    // are removed before the failing one is installed.
    DLMidiStop();
    InputDevicesReset();
    auto fake = std::make_unique<FakeMidiSystem>();
    // The failure has to be set before the start, which is when the client is made. The source is
    // listed all the same, so an empty device table shows that the start did not read it.
    fake->clientWorks = false;
    fake->sources = {{101, u"Keys"}};
    system = fake.get();
    SetMidiSystem(std::move(fake));
    EXPECT_EQ(DLMidiStart(), 0) << "MIDI input should start without a MIDI service";
    EXPECT_EQ(MidiSourceTable.count, 0u);
    EXPECT_EQ(InputDeviceCount, 0u);
    // No port was connected to the source, so the fake has nowhere to deliver the bytes.
    EXPECT_EQ(system->Send(101, {0x90, 0x3C, 0x64}), false);
}

}  // namespace

namespace {

// Stands outside the fixture, which would install the fake. Passing nullptr selects the machine's
// own MIDI system, and since the number of sources there is unknown, only the upper limit of the
// table can be checked.
TEST(MidiInputStart, StartsAndStopsOnTheMachinesOwnMidiWithOrWithoutASequencer) {
    SetMidiSystem(nullptr);
    InputDevicesReset();
    EXPECT_EQ(DLMidiStart(), 0) << "MIDI input did not start on this machine's MIDI system";
    ASSERT_NE(MidiMainController, nullptr);
    EXPECT_NE(MidiMainController->Port(), nullptr);
    EXPECT_LE(MidiSourceTable.count, kMidiSourceCapacity);
    DrainMainQueue();
    DLMidiStop();
    EXPECT_EQ(MidiMainController, nullptr);
    InputDevicesReset();
}

}  // namespace
