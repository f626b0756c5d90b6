// Importing device configuration files from elsewhere and resetting a device, in the test's shared
// folder with the questions answered by a fixture: accepted and refused files, a refused replacement,
// a copy that fails, a file for a device not yet known, and a confirmed reset writing every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "gui/device_config_import.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/yes_no_question.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"

namespace {

// Offers files from an outside folder to DLImportDeviceConfig and resets devices through
// DLResetDeviceConfig, then looks at the shown messages, the devices folder and the device table.
// Ask stands in for the yes or no question: it returns Answer and counts its calls in Questions.
// Both are globals, and SetUp puts them back so that each test starts with a no and a count of
// zero.
int32_t Answer = kAnswerNo;
int32_t Questions = 0;
int32_t Ask(const char16_t*) {
    ++Questions;
    return Answer;
}

std::string Utf16(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DeviceConfigImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputDevicesReset();
        ClearShownMessages();
        Questions = 0;
        Answer = kAnswerNo;
        char16_t folder[kFolderPathCapacity];
        GetDevicesPath(folder, nullptr);
        devices_ = WideToUtf8(folder);
        // A file left here by an earlier run would turn a plain import into a replacement, which
        // asks a question first.
        std::filesystem::remove_all(devices_);
        std::filesystem::create_directories(devices_);
        // Files are offered from outside the devices folder, so one that turns up there must have
        // been copied by the import.
        outside_ = TestHomeFolder() + "/import";
        std::filesystem::create_directories(outside_);
    }
    void TearDown() override {
        InputDevicesReset();
        std::filesystem::remove_all(devices_);
        std::filesystem::remove_all(outside_);
    }
    // Creates or overwrites the file to import and returns its full path. The name matters as well
    // as the bytes, because the import matches a file to a device by name.
    std::string Offer(const std::string& file, const std::string& bytes) {
        const std::string path = outside_ + "/" + file;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static void Import(const std::string& path) { DLImportDeviceConfig(Utf8ToWide(path).c_str()); }
    static InputDevice* Add(const char16_t* name, uint32_t kind) {
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kind;
        device.source.deviceId = DLNewInputDeviceId();
        std::u16string(name).copy(device.name, 255);
        // No flags are set here; the reset test, which needs some, assigns them itself.
        return &device;
    }
    std::string devices_;
    std::string outside_;
    ScopedHook<YesNoAnswerProvider> yesNo_{SetYesNoAnswerProvider, Ask};
};

const std::u16string kGood = u"v1 Korvo Device Configuration File\r\n\r\n#_MASTER_#\r\n[Fepper Setting]\t{ 0x02 } \r\n";

TEST_F(DeviceConfigImportTest, HeadersDecideWhetherAFileIsTaken) {
    // Version 1 is taken, even with an upper-case extension. Version 0, a version that is no
    // number and text without a byte order mark are called invalid, while version 3 gets a message
    // of its own. The .txt file is passed over without any message.
    const struct {
        const char* file;
        std::string bytes;
        std::u16string message;
        bool copied;
    } cases[] = {
        {"A.INI", Utf16(kGood), u"Added device configuration file 'A.INI', but could not find matching device connected", true},
        {"B.ini", Utf16(u"v0 Korvo\r\n"), u"Not a valid device configuration file.", false},
        {"C.ini", Utf16(u"vx Korvo\r\n"), u"Not a valid device configuration file.", false},
        {"D.ini", "v1 Korvo\r\n", u"Not a valid device configuration file.", false},
        {"E.ini", Utf16(u"v3 Korvo\r\n"), u"Device configuration file version too new for this version of Korvo.", false},
        {"F.txt", Utf16(kGood), u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The last row expects no message at all, so one left from the row before would fail it.
        ClearShownMessages();
        Import(Offer(c.file, c.bytes));
        EXPECT_EQ(LastShownMessage(), c.message);
        EXPECT_EQ(std::filesystem::exists(devices_ + "/" + c.file), c.copied);
    }
}

TEST_F(DeviceConfigImportTest, AnImportAppliesToItsDeviceAtOnce) {
    InputDevice* mic = Add(u"Mic", kInputKindAudio);
    DLSetAudioInputDefaults(mic);
    // The name is the device's base name with the #A of an audio input, which is how the import
    // finds Mic.
    Import(Offer("Mic#A.ini", Utf16(kGood)));
    EXPECT_EQ(LastShownMessage(), u"Updated device configuration for Mic\n");
    ASSERT_NE(InputDeviceLayerEntry(mic, 0, false), nullptr);
    // The 2 comes from kGood, so the import also read the file into the device and did not only
    // copy it.
    EXPECT_EQ(*InputDeviceLayerEntry(mic, 0, false)->fepperSetting, 2u);
}

TEST_F(DeviceConfigImportTest, AReplacementNeedsAYesAndAFailedCopyKeepsTheOldFile) {
    const std::string existing = devices_ + "/Keys.ini";
    std::ofstream(existing, std::ios::binary) << "old";
    // Answer is still the no from SetUp.
    Import(Offer("Keys.ini", Utf16(kGood)));
    EXPECT_EQ(Questions, 1);
    EXPECT_EQ(Read(existing), "old") << "a declined replacement changed the file";

    Answer = kAnswerYes;
    // A folder that is not empty blocks the temporary file, so the copy fails although the answer
    // is yes.
    std::filesystem::create_directories(existing + ".tmp/inside");
    Import(Offer("Keys.ini", Utf16(kGood)));
    EXPECT_EQ(Read(existing), "old") << "a copy that failed should leave the old file";
    std::filesystem::remove_all(existing + ".tmp");
    Import(Offer("Keys.ini", Utf16(kGood)));
    EXPECT_EQ(Read(existing), Utf16(kGood));
}

TEST_F(DeviceConfigImportTest, AConfirmedResetWritesEveryFileAndClearsTheMpeDecision) {
    InputDevice* keys = Add(u"Keys", kInputKindMidi);
    InputDevice* mic = Add(u"Mic", kInputKindAudio);
    // Both MPE flags are set so that the reset has to clear each of them.
    keys->flags = kInputDeviceMpe | kInputDeviceMpeOff;
    // This record serves as a marker: it survives the refused reset and is gone after the
    // confirmed one.
    InputDeviceLayerEntry(keys, 0, true)->controllers[7].push_back({1, 0, 259, ~0ull, 0});
    // Index 0 is Keys, the first device added.
    DLResetDeviceConfig(0, false);
    EXPECT_EQ(Questions, 1);
    EXPECT_EQ(InputDeviceLayerEntry(keys, 0, false)->controllers[7].size(), 1u) << "a refused reset changed the device";
    Answer = kAnswerYes;
    DLResetDeviceConfig(0, false);
    EXPECT_TRUE(InputDeviceLayerEntry(keys, 0, false)->controllers[7].empty());
    EXPECT_EQ(keys->flags & (kInputDeviceMpe | kInputDeviceMpeOff), 0u);
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(DeviceConfigPath(keys).c_str())));
    // Mic was not the device being reset, yet its file is written too.
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(DeviceConfigPath(mic).c_str())))
        << "a confirmed reset should write the file of every device";
    // The table holds two devices, so index 5 must return before asking, and the count stays at 2
    // from the two earlier calls.
    DLResetDeviceConfig(5, false);
    EXPECT_EQ(Questions, 2) << "an index past the table should do nothing";
}

}  // namespace
