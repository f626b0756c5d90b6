// The input devices travel through the status file's values: every record's kind, id, name and flags
// and the id counter are gathered before writing; at start-up they come back with their files to be
// read, keeping their ids (a device already listed under that name takes its stored id), and an id
// another record carries is not given twice. Later reloads leave the table alone.
#include <gtest/gtest.h>

#include "app/session_status_services.h"
#include "audio_io/input_layers/input_devices.h"
#include "platform/folders.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "support/scoped_hook.h"

namespace {

class InputDevicesStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        previous_ = InstalledHook(SetSessionStatusHooks);
        InstallSessionStatusServices();
        InputDevicesReset();
    }
    void TearDown() override {
        InputDevicesReset();
        SetSessionStatusHooks(previous_);
    }
    static InputDevice* Add(const char16_t* name, uint32_t kind, uint32_t id, uint32_t flags) {
        InputDevice& added = InputDeviceTable[InputDeviceCount++];
        added.source.kind = kind;
        added.source.deviceId = id;
        std::u16string(name).copy(added.name, 255);
        added.flags = flags;
        return &added;
    }
    static const InputDevice* Named(const char16_t* name, uint32_t kind) {
        for (uint32_t k = 0; k < InputDeviceCount; ++k) {
            if (InputDeviceTable[k].name == std::u16string(name) && InputDeviceTable[k].source.kind == kind) {
                return &InputDeviceTable[k];
            }
        }
        return nullptr;
    }
    SessionStatusHooks previous_{};
};

TEST_F(InputDevicesStatusTest, DevicesComeBackWithTheirIdsAndTheirFilesToBeRead) {
    Add(u"Keys", kInputKindMidi, 5, kInputDeviceConnected | kInputDeviceMpe);
    Add(u"Mic", kInputKindAudio, 9, kInputDeviceConnected | kInputDeviceOff);
    Add(u"Pads", kInputKindMidi, 12, 0);
    InputDeviceIdCounter = 20;
    SessionStatusValues values{};
    SessionStatusGatherValues(&values);
    ASSERT_EQ(values.inputDevices.size(), 3u) << "every device should be stored";
    EXPECT_EQ(values.nextInputDeviceId, 20);
    EXPECT_EQ(values.inputDevices[1].kind, kInputKindAudio);
    EXPECT_EQ(values.inputDevices[1].id, 9);
    EXPECT_EQ(std::u16string(values.inputDevices[1].name), u"Mic");

    // The next run: the MIDI system has listed "Keys" already, under a fresh id, and a new device holds 12.
    InputDevicesReset();
    Add(u"Keys", kInputKindMidi, 1, kInputDeviceConnected);
    Add(u"Synth", kInputKindMidi, 12, kInputDeviceConnected);
    InputDeviceIdCounter = 13;
    SessionStatusApplyValues(&values, true);
    ASSERT_EQ(InputDeviceCount, 4u);
    const InputDevice* keys = Named(u"Keys", kInputKindMidi);
    const InputDevice* mic = Named(u"Mic", kInputKindAudio);
    const InputDevice* pads = Named(u"Pads", kInputKindMidi);
    ASSERT_NE(mic, nullptr);
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(keys->source.deviceId, 5u) << "a listed device should take its stored id back";
    EXPECT_EQ(mic->source.deviceId, 9u);
    EXPECT_EQ(mic->flags, kInputDeviceOff | kInputDeviceConfigUnread)
        << "a restored device should keep its flags, wait for its file and count as unplugged";
    EXPECT_NE(pads->source.deviceId, 12u) << "an id carried by another device was given twice";
    EXPECT_NE(pads->source.deviceId, 0u);
    EXPECT_GE(InputDeviceIdCounter, 20u) << "the id counter should not move back";

    const uint32_t count = InputDeviceCount;
    SessionStatusApplyValues(&values, false);
    EXPECT_EQ(InputDeviceCount, count) << "a reload of the panels added devices";
}

}  // namespace
