// The device lists on a fake device provider: the recording table's limits (257 devices, a long name,
// inputs without channels, an empty name), the output list, and USB notifications: a quiet install, an
// injected arrival that lists the recording devices twice from the main queue, and the log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio_io/capture/device_lists.h"
#include "audio_io/capture/usb_notification.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "support/temp_home.h"

namespace {

// Runs the device listings and the USB notification against a provider that hands out whatever
// list the test has filled. FakeList counts its calls in listings, so a test can tell when the
// devices were listed as well as what was found. Time is passed to PollUSBNotification by hand and
// the listing waits for DrainMainQueue, so delays of seconds are checked without sleeping.
std::vector<AudioDeviceInfo> fakeDevices;
int listings = 0;

bool FakeList(std::vector<AudioDeviceInfo>* devices, int32_t*) {
    ++listings;
    *devices = fakeDevices;
    return true;
}
const AudioDeviceProvider kFakeProvider = {FakeList};

class DeviceLists : public testing::Test {
protected:
    void SetUp() override {
        TestHomeFolder();
        InitFolderGlobals();
        char16_t shared[1024];
        GetSharedFolderPath(shared, nullptr);
        std::filesystem::create_directories(WideToUtf8(shared));
        previous = SetAudioDeviceProvider(&kFakeProvider);
        fakeDevices.clear();
        listings = 0;
    }
    void TearDown() override {
        // The notification goes first so that it queues nothing more. The queue is then drained
        // while the fake provider is still installed, so a waiting listing cannot reach the
        // previous one.
        RemoveUSBNotification();
        DrainMainQueue();
        SetAudioDeviceProvider(previous);
        RecordingDeviceCount = 0;
    }
    const AudioDeviceProvider* previous = nullptr;
};

TEST_F(DeviceLists, TheRecordingTableKeeps256NamedInputDevices) {
    // The two numbers are input and output channels. The first three devices are left out, so the
    // name of 300 letters becomes entry 0.
    fakeDevices.push_back({"Speakers", 0, 2});
    fakeDevices.push_back({"Silent input", 0, 0});
    fakeDevices.push_back({"", 2, 0});
    fakeDevices.push_back({std::string(300, 'm'), 1, 0});
    // With the long name before them, these make 258 usable inputs for 256 places. Mic 0 lands at
    // index 1 and Mic 254 at 255, while Mic 255 and Mic 256 are dropped.
    for (int i = 0; i < 257; ++i) fakeDevices.push_back({"Mic " + std::to_string(i), 2, 0});
    enumerateRecordingDevices();
    ASSERT_EQ(RecordingDeviceCount, 256) << "the table did not stop at 256 devices";
    EXPECT_EQ(std::u16string(RecordingDevices[0].name), std::u16string(255, u'm')) << "a long name was not cut to 255";
    EXPECT_EQ(WideToUtf8(RecordingDevices[1].name), "Mic 0")
        << "an output device, an input without channels or an unnamed device was listed";
    EXPECT_EQ(WideToUtf8(RecordingDevices[255].name), "Mic 254");
    EXPECT_EQ(RecordingDevices[1].uid, u"Mic 0") << "the device's UID is not its name";
}

TEST_F(DeviceLists, OutputDevicesListTheirUidAndName) {
    // Headset has channels both ways, so it belongs to the output list and to the input list.
    fakeDevices = {{"Speakers", 0, 2}, {"Mic", 1, 0}, {"Headset", 1, 2}};
    std::vector<OutputDeviceEntry> outputs;
    ASSERT_TRUE(enumerateOutputDevices(false, &outputs));
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].deviceUID, u"Speakers");
    EXPECT_EQ(outputs[1].deviceName, u"Headset");
    ASSERT_TRUE(enumerateOutputDevices(true, &outputs));
    // Two entries and not four also show that the vector is refilled, not appended to.
    ASSERT_EQ(outputs.size(), 2u) << "the input scope did not list the inputs";
    EXPECT_EQ(outputs[0].deviceUID, u"Mic");
}

std::vector<bool> events;
void RecordEvent(bool arrived) { events.push_back(arrived); }

TEST_F(DeviceLists, AQuietInstallReportsOnlyLaterChanges) {
    // SetUp does not clear this list, so events from another test could still be in it.
    events.clear();
    InstallUSBNotification(RecordEvent, true);
    PollUSBNotification(GetTickCount());
    EXPECT_TRUE(events.empty()) << "a quiet install reported the devices already present";
    InjectUSBEvent(false);
    PollUSBNotification(GetTickCount());
    ASSERT_EQ(events.size(), 1u) << "a removal after the install was not reported";
    EXPECT_FALSE(events[0]);
    char16_t path[1024];
    GetSharedFolderPath(path, u"DLUSBNotification.log");
    std::ifstream log(WideToUtf8(path));
    EXPECT_TRUE(log.good()) << "the install did not create the log file";
}

TEST_F(DeviceLists, AnArrivalListsTheRecordingDevicesTwiceFromTheMainQueue) {
    fakeDevices = {{"Mic", 1, 0}};
    // The application's own callback is installed here in place of the recorder, so the delayed
    // listings themselves are tested.
    InstallUSBNotification(DLUSBDeviceChanged, true);
    DrainMainQueue();
    // One start time is kept for the whole test, and later polls add to it, so the real clock does
    // not affect the result.
    const uint32_t now = GetTickCount();
    InjectUSBEvent(true);
    PollUSBNotification(now);
    DrainMainQueue();
    EXPECT_EQ(listings, 0) << "the devices were listed at once";
    // At 1100 ms the first delay has passed, but the poll only queues the listing; the drain below
    // carries it out.
    PollUSBNotification(now + 1100);
    EXPECT_EQ(listings, 0) << "the listing did not wait for the main queue";
    DrainMainQueue();
    EXPECT_EQ(listings, 1) << "the devices were not listed 1 s after the arrival";
    EXPECT_EQ(RecordingDeviceCount, 1);
    PollUSBNotification(now + 3000);
    DrainMainQueue();
    EXPECT_EQ(listings, 1) << "a listing came between 1 s and 5 s";
    // At 5100 ms the second listing is due, which brings the count to 2.
    PollUSBNotification(now + 5100);
    DrainMainQueue();
    EXPECT_EQ(listings, 2) << "the devices were not listed again 5 s after the arrival";
}

TEST_F(DeviceLists, ErrorsAreAppendedToTheLog) {
    InstallUSBNotification(RecordEvent, true);
    LogUSBNotificationError("unable to create a plugin (e00002c7)\n");
    char16_t path[1024];
    GetSharedFolderPath(path, u"DLUSBNotification.log");
    std::ifstream log(WideToUtf8(path));
    std::stringstream text;
    text << log.rdbuf();
    // The log may hold other lines as well, so the test searches for the message with its prefix
    // and does not compare the whole file.
    EXPECT_NE(text.str().find("ERROR: unable to create a plugin (e00002c7)\n"), std::string::npos)
        << "the error was not logged with its prefix";
}

}  // namespace
