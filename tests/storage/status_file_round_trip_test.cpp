// The status file "Quendal.status": the values it keeps survive a save and a load; files of older
// layouts are read with their value slots renumbered; unfinished, too new, short or damaged files leave
// the defaults; the discard option deletes the file; a failed write keeps the previous file, and so does
// a save before the file's owners are in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/stored_data_reset.h"
#include "platform/system_string.h"
#include "storage/session_status_values.h"
#include "storage/fep_list.h"
#include "storage/session_status.h"
#include "storage/session_status_hooks.h"
#include "storage/status_file.h"
#include "status_file_bytes.h"
#include "support/test_files.h"

namespace {

// Stand-in owners of the blocks other subsystems keep in the file: none of them holds anything, so the
// running-scripts block is an empty list and the palette block an empty count.
void KeepNoValues(SessionStatusValues*) {}
void TakeNoValues(const SessionStatusValues*, bool) {}
// The empty string is also the terminator that ReadScriptNames looks for, so a block written here
// reads back as a list with no names.
void WriteNoScripts(FILE* file) { WriteWideCString(file, u""); }
void ReadScriptNames(FILE* file) {
    // With no file open there is nothing to consume, and the reads below need a real stream.
    if (file == nullptr) return;
    char16_t name[64];
    // The body runs before the test because the first name must be read to learn whether the list
    // is empty. The end-of-file check stops the loop in a file cut off before the empty name,
    // which would otherwise never be met.
    do {
        ReadWideCString(file, name, 64);
    } while (name[0] != 0 && !IsEndOfFile(file));
}
// WriteUInt16 gives null on success, as SaveSessionStatus does, so the comparison turns its result
// into the true that this hook reports.
bool WriteEmptyPalette(FILE* file) { return WriteUInt16(file, 0) == nullptr; }
bool ReadEmptyPalette(FILE* file, int32_t) { return ReadUInt16(file) == 0; }
void NothingToDo() {}
// The entries are matched to the table by position, so their order has to follow the members of
// SessionStatusHooks. No entry is null, which is what makes the table count as complete.
const SessionStatusHooks kStandInOwners = {KeepNoValues,      TakeNoValues,     WriteNoScripts, ReadScriptNames,
                                           WriteEmptyPalette, ReadEmptyPalette, NothingToDo,    NothingToDo,
                                           NothingToDo};

// The leading fields of a file of the given version, with slotCount slots whose values are 10 + slot
// and whose enabled bytes alternate, and a layout mode of 7.
// A declared count other than -1 is written in place of slotCount.
StatusBytes LeadingFields(uint16_t version, uint16_t slotCount, int32_t marker = kSessionStatusCompleteMarker,
                          int32_t declared = -1) {
    StatusBytes file;
    // Marker and version come first in every layout, so a reader can judge the file before it
    // touches any field that depends on the version.
    file.I32(marker).U16(version);
    if (version >= 23) file.U16(kSessionStatusBlockVersion);
    // Three of the four carried bytes follow the path here; the fourth exists only from version 2
    // on and is added by the next line.
    file.I32(7).U8(0).Text(u"/lists/Older.feplist").U8(0).U8(1).U8(1);
    if (version >= 2) file.U8(0);
    file.I32(0).I32(0);
    if (version >= 3) file.U8(0).I32(0).I32(0);
    if (version >= 15) {
        // A declared count above slotCount makes a file that promises more slots than it holds.
        // The number of slots written below stays slotCount either way.
        file.U16(declared >= 0 ? static_cast<uint16_t>(declared) : slotCount);
        // Each slot takes five bytes, the enabled byte before the value. Slot 3, for example, is
        // written as enabled 1 and value 13.
        for (int slot = 0; slot < slotCount; ++slot) file.U8(slot % 2).F32(10.0f + static_cast<float>(slot));
    }
    // This is the Vexmoor panel flag. It is 1 because the default is 0, so a test can tell a flag
    // that was read from one that was not.
    if (version >= 26) file.U8(1);
    return file;
}

class StatusFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared folder that start-up makes.
        std::filesystem::create_directories(std::filesystem::path(StatusPath()).parent_path());
        Clear();
        previousOwners_ = SetSessionStatusHooks(kStandInOwners);
    }
    void TearDown() override {
        SetSessionStatusHooks(previousOwners_);
        Clear();
    }
    static void Clear() {
        std::remove(StatusPath().c_str());
        // The temporary name can belong to a folder, made by the failed-write test, or to an
        // ordinary file. Both removals are tried, and one that finds nothing to remove has no
        // effect.
        rmdir((StatusPath() + ".tmp").c_str());
        std::remove((StatusPath() + ".tmp").c_str());
        // The discard option is global, so leaving it set would make the next test's load delete
        // the file that test has just written.
        ResetStoredDataOnStart = 0;
        ResetDefaultFepValueSlots();
        ResetSessionStatusCarried();
        FepListPath[0] = 0;
        VexmoorPanelShown = 0;
    }
    static void ExpectDefaults(const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(std::u16string(FepListPath), u"") << "a FepList path was taken from an unusable file";
        EXPECT_EQ(StatusCarried.guiLayoutMode, 2) << "the layout mode is not the default";
        EXPECT_EQ(VexmoorPanelShown, 0) << "the Vexmoor panel flag is not the default";
        for (int slot = 0; slot < kFepValueSlotCount; ++slot) {
            EXPECT_EQ(DefaultFepValueSlots[slot].value, 1.0f) << "slot " << slot << " is not the default";
            // Slot 6 is the one slot that starts disabled; the other slots start enabled with the
            // value 1.
            EXPECT_EQ(DefaultFepValueSlots[slot].enabled, slot == 6 ? 0 : 1) << "slot " << slot;
        }
    }
    // Fills the globals with values that are neither defaults nor contents of the test files, so a
    // correct value after a load must have been set by that load.
    static void Scramble() {
        WideCopyForTest(u"/somewhere/else.feplist");
        StatusCarried.guiLayoutMode = 99;
        VexmoorPanelShown = 1;
        for (int slot = 0; slot < kFepValueSlotCount; ++slot) DefaultFepValueSlots[slot] = {-5.0f, 0};
    }
    // The terminator is appended to the copy so that memcpy carries it along; without it, the tail
    // of a longer earlier path would stay attached. The length is not checked, so the text and its
    // terminator must fit in FepListPath.
    static void WideCopyForTest(const std::u16string& text) {
        std::u16string copy = text;
        copy.push_back(0);
        std::memcpy(FepListPath, copy.data(), copy.size() * sizeof(char16_t));
    }

private:
    SessionStatusHooks previousOwners_{};
};

}  // namespace

TEST_F(StatusFile, EveryKeptValueSurvivesASaveAndALoad) {
    WideCopyForTest(u"/home/user/Korvo/FepLists/Songs ü.feplist");
    StatusCarried = SessionStatusCarried{4, {0, 1, 1, 0}, {11, -12}, 0, {13, 14}, {21, 22, 23, 24}, 25};
    VexmoorPanelShown = 1;
    for (int slot = 0; slot < kFepValueSlotCount; ++slot) {
        // Multiples of 0.25 are exact in a float, so the values can be compared for equality after
        // the round trip. Slots 0, 3, 6, 9 and 12 are enabled, which gives slot 6 the opposite of
        // its default.
        DefaultFepValueSlots[slot] = {0.25f * static_cast<float>(slot), static_cast<uint8_t>(slot % 3 == 0)};
    }
    ASSERT_EQ(SaveSessionStatus(), nullptr) << "the status file could not be written";
    EXPECT_TRUE(FileBytes(StatusPath() + ".tmp").empty()) << "the temporary file was left behind";
    const std::vector<uint8_t> saved = FileBytes(StatusPath());
    ASSERT_GE(saved.size(), 8u);
    // The bytes are put together lowest first, which pins the byte order in the file whatever the
    // order of the machine.
    EXPECT_EQ(saved[0] | saved[1] << 8 | saved[2] << 16 | saved[3] << 24, kSessionStatusCompleteMarker)
        << "the finished file does not carry its completion marker";
    EXPECT_EQ(saved[4] | saved[5] << 8, kSessionStatusVersion) << "the file does not say which version it is";

    Scramble();
    LoadSessionStatus(false);
    EXPECT_EQ(std::u16string(FepListPath), u"/home/user/Korvo/FepLists/Songs ü.feplist")
        << "the open FepList was not remembered";
    EXPECT_EQ(StatusCarried.guiLayoutMode, 4);
    EXPECT_EQ(std::vector<uint8_t>(StatusCarried.carriedBytes, StatusCarried.carriedBytes + 4),
              (std::vector<uint8_t>{0, 1, 1, 0}))
        << "the carried bytes changed";
    EXPECT_EQ(StatusCarried.ignoredWords[1], -12);
    EXPECT_EQ(StatusCarried.ignoredPair[1], 14);
    EXPECT_EQ(VexmoorPanelShown, 1) << "the Vexmoor panel flag was lost";
    for (int slot = 0; slot < kFepValueSlotCount; ++slot) {
        EXPECT_EQ(DefaultFepValueSlots[slot].value, 0.25f * static_cast<float>(slot)) << "slot " << slot;
        EXPECT_EQ(DefaultFepValueSlots[slot].enabled, slot % 3 == 0 ? 1 : 0) << "slot " << slot;
    }

    // A second save replaces the first through the temporary file.
    VexmoorPanelShown = 0;
    ASSERT_EQ(SaveSessionStatus(), nullptr);
    // Memory now holds the opposite of what was just saved, so the 0 expected below can only come
    // from the second file.
    VexmoorPanelShown = 1;
    LoadSessionStatus(false);
    EXPECT_EQ(VexmoorPanelShown, 0) << "a second save did not replace the first";
}

TEST_F(StatusFile, OlderLayoutsAreReadWithTheirValueSlotsMapped) {
    // Version 8: no value slots in the file; version 17: slots read, then put back to the defaults;
    // version 20: twelve slots in the older numbering.
    for (uint16_t version : {8, 11, 17}) {
        SCOPED_TRACE("version " + std::to_string(version));
        Scramble();
        // Twelve slots are asked for each time, but LeadingFields writes slots only from version
        // 15 on, so only the version 17 file contains them, with values from 10 to 21.
        WriteRawFile(StatusPath(), LeadingFields(version, 12).bytes);
        LoadSessionStatus(false);
        EXPECT_EQ(std::u16string(FepListPath), u"/lists/Older.feplist") << "the FepList path was not read";
        EXPECT_EQ(StatusCarried.guiLayoutMode, 7);
        EXPECT_EQ(StatusCarried.carriedBytes[3], 0) << "the fourth carried byte was not read";
        EXPECT_EQ(DefaultFepValueSlots[0].value, 1.0f) << "slots of an old file were kept";
        EXPECT_EQ(DefaultFepValueSlots[6].enabled, 0) << "slot 6 does not start disabled";
    }

    Scramble();
    WriteRawFile(StatusPath(), LeadingFields(20, 12).bytes);
    LoadSessionStatus(false);
    // File slots 0 to 2 keep their places, slots 3 and 4 repeat file slot 2, and from file slot 3
    // on each moves up by two: file slot 3 with value 13 lands in slot 5, file slot 11 with value
    // 21 in slot 13.
    const float expected[kFepValueSlotCount] = {10, 11, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    for (int slot = 0; slot < kFepValueSlotCount; ++slot) {
        EXPECT_EQ(DefaultFepValueSlots[slot].value, expected[slot]) << "slot " << slot << " was mapped wrongly";
    }
    EXPECT_EQ(DefaultFepValueSlots[3].enabled, DefaultFepValueSlots[2].enabled) << "slot 3 did not copy slot 2";
    EXPECT_EQ(DefaultFepValueSlots[5].enabled, 1) << "file slot 3 did not move to slot 5";
}

TEST_F(StatusFile, SurplusValueSlotsAreReadAndDropped) {
    // Fourteen of the twenty slots are kept. The other six still have to be read, 30 bytes in all,
    // or the flag behind them would be taken from the middle of a slot.
    StatusBytes file = LeadingFields(30, 20);
    WriteRawFile(StatusPath(), file.bytes);
    LoadSessionStatus(false);
    EXPECT_EQ(DefaultFepValueSlots[13].value, 23.0f) << "the last kept slot was not read";
    EXPECT_EQ(VexmoorPanelShown, 1) << "the field after the surplus slots was misread";
}

TEST_F(StatusFile, UnusableFilesLeaveTheDefaults) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"an empty file", {}},
        {"a file shorter than its header", {0x67, 0x45, 0x23}},
        {"a file whose writer stopped", LeadingFields(30, 14, 0).bytes},
        {"a damaged marker", LeadingFields(30, 14, 0x01234566).bytes},
        {"a newer version", LeadingFields(31, 14).bytes},
    };
    for (const Row& row : rows) {
        // Every row starts from the defaults and without the previous row's file, so a difference
        // found below comes from this row's load.
        Clear();
        WriteRawFile(StatusPath(), row.bytes);
        LoadSessionStatus(false);
        ExpectDefaults(row.what);
    }
}

TEST_F(StatusFile, AFileCutShortKeepsOnlyTheFieldsReadBeforeItsEnd) {
    std::vector<uint8_t> cutInText = LeadingFields(30, 14).bytes;
    // Marker, version, block version, layout mode and one byte take 13 bytes, so a cut at 20 falls
    // inside the path.
    cutInText.resize(20);
    WriteRawFile(StatusPath(), cutInText);
    LoadSessionStatus(false);
    EXPECT_EQ(std::u16string(FepListPath), u"") << "a FepList path cut off by the end of the file was taken";

    // Only the flag's single byte follows the third slot. That is too little for a fourth slot of
    // five bytes, so slot 3 has to stay at its default.
    WriteRawFile(StatusPath(), LeadingFields(30, 3, kSessionStatusCompleteMarker, 65535).bytes);
    LoadSessionStatus(false);
    EXPECT_EQ(std::u16string(FepListPath), u"/lists/Older.feplist") << "the good fields before the count were lost";
    EXPECT_EQ(VexmoorPanelShown, 0) << "a flag was read past the end of the file";
    EXPECT_EQ(DefaultFepValueSlots[3].value, 1.0f) << "a slot was read past the end of the file";
}

TEST_F(StatusFile, TheDiscardOptionDeletesTheFileBeforeReading) {
    // The file is complete and readable, so without the option its path and layout mode 7 would be
    // loaded and the check for defaults would fail.
    WriteRawFile(StatusPath(), LeadingFields(30, 14).bytes);
    ResetStoredDataOnStart = 1;
    LoadSessionStatus(false);
    ExpectDefaults("after the discard option");
    EXPECT_TRUE(FileBytes(StatusPath()).empty()) << "the status file was not deleted";
}

TEST_F(StatusFile, AFailedWriteKeepsThePreviousFile) {
    WriteRawFile(StatusPath(), LeadingFields(30, 14).bytes);
    const std::vector<uint8_t> before = FileBytes(StatusPath());
    // A folder where the temporary file goes cannot be replaced by a file.
    ASSERT_EQ(mkdir((StatusPath() + ".tmp").c_str(), 0700), 0);
    EXPECT_NE(SaveSessionStatus(), nullptr) << "a failed write was reported as success";
    EXPECT_EQ(FileBytes(StatusPath()), before) << "a failed write damaged the previous status file";
}

TEST_F(StatusFile, BeforeItsOwnersAreInASaveLeavesTheFileAlone) {
    WriteRawFile(StatusPath(), LeadingFields(30, 14).bytes);
    const std::vector<uint8_t> before = FileBytes(StatusPath());
    // The values in memory now differ from those in the file, so a save that did go through would
    // show up in the byte comparison.
    Scramble();
    // Only part of the owners are in: the palette and the running scripts would be written empty.
    SessionStatusHooks partial = kStandInOwners;
    partial.writePaletteBlock = nullptr;
    const SessionStatusHooks owners = SetSessionStatusHooks(partial);
    EXPECT_FALSE(SessionStatusOwnersInstalled()) << "a table with an empty slot counts as the owners being in";
    // A save that is skipped returns null just like one that succeeded, so only the bytes of the
    // file tell the two apart.
    EXPECT_EQ(SaveSessionStatus(), nullptr) << "a save before the owners are in reported a failure";
    EXPECT_EQ(FileBytes(StatusPath()), before) << "a save before the owners are in replaced the stored file";
    SetSessionStatusHooks(SessionStatusHooks{});
    EXPECT_EQ(SaveSessionStatus(), nullptr);
    EXPECT_EQ(FileBytes(StatusPath()), before) << "a save with no owners at all replaced the stored file";
    SetSessionStatusHooks(owners);
    EXPECT_TRUE(SessionStatusOwnersInstalled());
    ASSERT_EQ(SaveSessionStatus(), nullptr);
    EXPECT_NE(FileBytes(StatusPath()), before) << "once the owners are in, the save did not write";
}
