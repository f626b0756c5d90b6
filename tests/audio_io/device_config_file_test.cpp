// The device configuration files in the test's shared folder: the exact bytes of an audio input's
// file, a MIDI device's connections, key effects, key settings and positions written and read back,
// the reader's handling of missing, too new, empty and odd files, long lines read whole, and a file
// that is never replaced by a half-written one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "support/shown_messages.h"

namespace {

// Puts devices into the global InputDeviceTable, gives them settings or a hand-written file, and
// runs DLWriteDeviceConfigs and DLReadDeviceConfigs over the table. Written files are checked byte
// by byte or by searching for a line. Read files are checked through the device's layer entries,
// where layer 0 is the master. The unread flag links the steps: a device must carry it to be read,
// and reading takes it off.
class DeviceConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputDevicesReset();
        ClearShownMessages();
        char16_t folder[kFolderPathCapacity];
        GetDevicesPath(folder, nullptr);
        std::filesystem::create_directories(WideToUtf8(folder));
    }
    void TearDown() override {
        // The paths are built from the table's entries, so the files have to go before the table
        // is reset.
        for (uint32_t k = 0; k < InputDeviceCount; ++k) std::filesystem::remove(Path(&InputDeviceTable[k]));
        InputDevicesReset();
    }
    static InputDevice* Add(const char16_t* name, uint32_t kind) {
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kind;
        device.source.deviceId = DLNewInputDeviceId();
        // At most 255 units are copied and no terminator is added, so the slot's name must already
        // hold zeros after them.
        std::u16string(name).copy(device.name, 255);
        device.flags = kInputDeviceConfigUnread;
        return &device;
    }
    static std::string Path(const InputDevice* device) { return WideToUtf8(DeviceConfigPath(device).c_str()); }
    static std::string Bytes(const InputDevice* device) {
        std::ifstream in(Path(device), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Builds the byte order mark FF FE and then each unit with its low byte first, so 'A' (0x0041)
    // becomes 41 00. The result does not depend on the byte order of the machine running the test.
    static std::string Utf16(const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
    // Writes to the path the reader will look up for this device, so the device must already have
    // its name and kind.
    static void WriteText(const InputDevice* device, const std::u16string& text) {
        std::filesystem::create_directories(std::filesystem::path(Path(device)).parent_path());
        std::ofstream(Path(device), std::ios::binary) << Utf16(text);
    }
    // Forgets the device's assignments and reads its file again.
    static void Reread(InputDevice* device) {
        // With the memory emptied first, whatever a test finds afterwards must have come from the
        // file.
        device->assignments.clear();
        for (auto& row : device->positions) std::fill(std::begin(row), std::end(row), 0);
        device->flags |= kInputDeviceConfigUnread;
        DLReadDeviceConfigs(device->source.kind);
    }
};

TEST_F(DeviceConfigFileTest, AnAudioInputsFileHasItsExactBytes) {
    InputDevice* mic = Add(u"USB: Mic/1", kInputKindAudio);
    // The colon and the slash each become a space, so the colon and the space after it leave two
    // in a row. An audio input also gets the suffix #A, which a MIDI device's file name does not
    // have.
    EXPECT_EQ(std::u16string(DeviceConfigBaseName(mic)), u"USB  Mic 1#A");
    InputDeviceLayerEntry(mic, 0, true)->fepperSetting = std::make_unique<uint32_t>(3);
    DLWriteDeviceConfigs();
    // The number is written in hexadecimal with two digits, and a space stays between the closing
    // brace and the line end.
    EXPECT_EQ(Bytes(mic), Utf16(u"v1 Korvo Device Configuration File\r\n\r\n#_MASTER_#\r\n[Fepper Setting]\t{ 0x03 } \r\n"));
}

TEST_F(DeviceConfigFileTest, AMidiDevicesSettingsSurviveAWriteAndARead) {
    InputDevice* keys = Add(u"Keys", kInputKindMidi);
    InputAssignment* master = InputDeviceLayerEntry(keys, 0, true);
    // The third value of the first record needs more than 32 bits, so a writer or reader that cut
    // it to 32 would turn 0x10000000f into 0xf. The 259 of the second record appears in the file
    // as 0x103.
    master->controllers[1] = {{0, 7, 0x10000000Full, ~0ull, 1}, {1, 0, 259, ~0ull, 0}};
    master->controllers[124] = {{0, 3, 15, 0x22, 0}};
    // The standard and MPE arrays differ in every value, so a reader that swapped them would be
    // caught.
    master->keysStandard.reset(new KeySetting[3]{{2.0f, 1}, {12.5f, 1}, {100.0f, 0}});
    master->keysMpe.reset(new KeySetting[3]{{48.0f, 1}, {100.0f, 1}, {100.0f, 1}});
    const float shift[2] = {0.25f, 3.5f};
    ASSERT_TRUE(DLSetKeyEffect(keys, 0, 60, 15, shift, 2));
    const float level = 1.5f;
    ASSERT_TRUE(DLSetKeyEffect(keys, 0x1234, 61, 6, &level, 1));
    // The positions belong to the device itself and not to a layer, so they are checked apart from
    // the assignments.
    keys->positions[124][0] = 8192;
    keys->positions[74][15] = 64;
    DLWriteDeviceConfigs();

    const std::string bytes = Bytes(keys);
    // The searched text sits in the middle of the file, so substr(2) drops the byte order mark
    // that Utf16 puts in front.
    EXPECT_NE(bytes.find(Utf16(u"[Modulation]\t{ 0x00, 0x0007, 0x000000010000000f, 0xffffffffffffffff, 0x01 } "
                               u"{ 0x01, 0x0000, 0x0000000000000103, 0xffffffffffffffff, 0x00 } \r\n")
                             .substr(2)),
              std::string::npos);
    // Key 60 is written by its note name C4, effect 15 as 0xf, and the two values with two
    // decimals each.
    EXPECT_NE(bytes.find(Utf16(u"[C4]\t\t{ 0x000000000000000f ( 0.25 3.50 ) } \r\n").substr(2)), std::string::npos);
    EXPECT_NE(bytes.find(Utf16(u"#0x1234#").substr(2)), std::string::npos) << "a nameless layer is named by its id";

    Reread(keys);
    // The old pointer is no longer valid, because Reread cleared the assignments it pointed into.
    master = InputDeviceLayerEntry(keys, 0, false);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->controllers[1], (std::vector<ControllerRecord>{{0, 7, 0x10000000Full, ~0ull, 1}, {1, 0, 259, ~0ull, 0}}));
    EXPECT_EQ(master->controllers[124], (std::vector<ControllerRecord>{{0, 3, 15, 0x22, 0}}));
    ASSERT_TRUE(master->keysStandard && master->keysMpe);
    EXPECT_FLOAT_EQ(master->keysStandard[1].value, 12.5f);
    EXPECT_EQ(master->keysStandard[2].on, 0);
    EXPECT_FLOAT_EQ(master->keysMpe[0].value, 48.0f);
    ASSERT_EQ(master->keys[60].size(), 1u);
    // Slot 1 holds the second of the two values, which shows that the whole list in the round
    // brackets was read.
    EXPECT_FLOAT_EQ(master->keys[60][0].currentSlots[1].value, 3.5f);
    const InputAssignment* layer = InputDeviceLayerEntry(keys, 0x1234, false);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->keys[61].size(), 1u);
    EXPECT_FLOAT_EQ(layer->keys[61][0].currentSlots[0].value, 1.5f);
    EXPECT_EQ(keys->positions[124][0], 8192);
    EXPECT_EQ(keys->positions[74][15], 64);
}

TEST_F(DeviceConfigFileTest, TheReaderCopesWithOddFiles) {
    const std::u16string header = u"v1 Korvo Device Configuration File\r\n";
    const struct {
        const char* what;
        uint32_t kind;
        std::u16string text;  // empty: no file
        // How many messages the read should show: a file that is too new shows two, one without a
        // version shows one, and a missing file none.
        size_t messages;
        // True when the device should end with its defaults. For a MIDI device that means both key
        // settings exist; for an audio input it means a Fepper Setting of 0, where the last row's
        // file gives 4.
        bool defaults;
    } cases[] = {
        {"no file", kInputKindMidi, u"", 0, true},
        {"version 2", kInputKindMidi, u"v2 Korvo Device Configuration File\r\n", 2, true},
        {"header only", kInputKindMidi, header, 0, true},
        {"no version", kInputKindAudio, u"Korvo\r\n", 1, true},
        {"second Modulation", kInputKindMidi, header + u"\r\n#_MASTER_#\r\n[Modulation]\t{ 0x01, 0x0000, 0x00000000000000fa, 0xffffffffffffffff, 0x00 } \r\n", 0, false},
        {"renamed instrument", kInputKindMidi, header + u"\r\n#No Such Instrument#\r\n[Timbre]\t{ 0x01, 0x0000, 0x00000000000000fb, 0xffffffffffffffff, 0x00 } \r\n", 0, false},
        {"MIDI keys in an audio file", kInputKindAudio, header + u"\r\n#_MASTER_#\r\n[C4]\t\t{ 0x0000000000000006 ( 1.00 ) } \r\n[Fepper Setting]\t{ 0x04 } \r\n", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputDevicesReset();
        ClearShownMessages();
        InputDevice* device = Add(u"Odd", c.kind);
        // The device is added before this line because its path depends on its name and kind. A
        // file left at that path would spoil the case that wants none.
        std::filesystem::remove(Path(device));
        if (!c.text.empty()) WriteText(device, c.text);
        DLReadDeviceConfigs(c.kind);
        EXPECT_EQ(ShownMessageCount(), c.messages);
        EXPECT_EQ(device->flags & kInputDeviceConfigUnread, 0u) << "the file should be read only once";
        const InputAssignment* master = InputDeviceLayerEntry(device, 0, false);
        ASSERT_NE(master, nullptr) << "every device should end with a master entry";
        if (c.kind == kInputKindMidi) {
            EXPECT_EQ(master->keysMpe != nullptr, c.defaults) << "the defaults give both key settings";
        } else {
            ASSERT_TRUE(master->fepperSetting);
            EXPECT_EQ(*master->fepperSetting, c.defaults ? 0u : 4u);
            EXPECT_TRUE(master->keys[60].empty()) << "an audio input takes no MIDI keys";
        }
        std::filesystem::remove(Path(device));
    }
    InputDevicesReset();
    InputDevice* device = Add(u"Odd", kInputKindMidi);
    // Index 4 is the "second Modulation" row, so a row inserted above it would change what is
    // tested here.
    WriteText(device, cases[4].text);
    DLReadDeviceConfigs(kInputKindMidi);
    EXPECT_EQ(InputDeviceLayerEntry(device, 0, false)->controllers[1].size(), 1u)
        << "a repeated controller name should be read onto the lowest controller of that name";
    // Controllers 1 and 33 share the name Modulation, so the one record in the file must land on 1
    // and leave 33 empty.
    EXPECT_TRUE(InputDeviceLayerEntry(device, 0, false)->controllers[33].empty());
}

TEST_F(DeviceConfigFileTest, ALineOfFortyRecordsIsReadWhole) {
    InputDevice* keys = Add(u"Long", kInputKindMidi);
    std::u16string line = u"[Volume]\t";
    for (int k = 0; k < 40; ++k) {
        char record[96];
        // Each record is 63 characters long, so forty of them and the nine units of "[Volume]"
        // with its tab make a line of 2529 units. The third value runs from 100 to 139, which
        // tells the records apart.
        std::snprintf(record, sizeof record, "{ 0x00, 0x0002, 0x%016x, 0xffffffffffffffff, 0x00 } ", 100 + k);
        line += Utf8ToWide(record);
    }
    WriteText(keys, u"v1 Korvo Device Configuration File\r\n\r\n#_MASTER_#\r\n" + line + u"\r\n");
    DLReadDeviceConfigs(kInputKindMidi);
    const auto& list = InputDeviceLayerEntry(keys, 0, false)->controllers[7];
    // A line cut at 1023 units would hold only 16 whole records, since (1023 - 9) / 63 is just
    // over 16.
    ASSERT_EQ(list.size(), 40u) << "records past the 1023rd unit of a line were lost";
    EXPECT_EQ(list.back().entry, 139u);
}

TEST_F(DeviceConfigFileTest, AFileIsNeverReplacedByAnUnfinishedOne) {
    InputDevice* mic = Add(u"Mic", kInputKindAudio);
    InputDeviceLayerEntry(mic, 0, true)->fepperSetting = std::make_unique<uint32_t>(1);
    DLWriteDeviceConfigs();
    const std::string before = Bytes(mic);
    const std::string blocker = Path(mic) + ".tmp";
    // A folder with something in it takes the place of the temporary file, so that file can
    // neither be opened for writing nor simply deleted. This makes the write fail without touching
    // permissions.
    std::filesystem::create_directories(blocker + "/inside");
    *InputDeviceLayerEntry(mic, 0, false)->fepperSetting = 5;
    DLWriteDeviceConfigs();
    EXPECT_EQ(Bytes(mic), before) << "a stale temporary file should leave the device's file as it was";
    std::filesystem::remove_all(blocker);
    // The setting of 5 is still in memory, so the same call now succeeds and the file changes. The
    // last check shows that no temporary file stays behind.
    DLWriteDeviceConfigs();
    EXPECT_NE(Bytes(mic), before);
    EXPECT_FALSE(std::filesystem::exists(blocker));
}

}  // namespace
