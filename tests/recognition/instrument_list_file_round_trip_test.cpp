// "Instruments.dat": the header bytes and the first record, a round trip of every field of a user
// definition, a name longer than the reader keeps, a file that holds fewer ids than the table, files
// that are missing or of another version, and a save that cannot write its temporary file leaving the
// list on disk as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/posix_path.h"
#include "recognition/instrument_list_file.h"
#include "document/effects/effect_list_record.h"
#include "support/test_files.h"

namespace {

// Saves and loads the instrument definition table through a real file, then compares the bytes on
// disk or the table in memory. ListPath turns the list's wide path into a string for the
// filesystem calls, and WriteSmallList writes a list by hand, so that other versions and shorter
// counts can be tried. Before each LoadInstrumentList the table is reset or given stale names, so
// that what is found afterwards must come from the file or from the built-in types.
std::string ListPath() {
    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    std::string result;
    WidePathToPosixString(path, &result);
    return result;
}

// Writes a list file of the given version holding `count` records: id 0 named "Zero", id 1 "One",
// the rest unnamed; every recording record empty.
void WriteSmallList(uint16_t version, uint16_t count) {
    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    FILE* file = OpenFile(path, kFileModeWrite, false, 0);
    // A failed assertion returns from this helper only; the calling test carries on with the
    // failure recorded.
    ASSERT_NE(file, nullptr) << "the fixture list could not be written";
    // The header fields must keep this order and width, the same as the first six bytes that the
    // header test expects from a real save.
    WriteUInt16(file, version);
    WriteUInt16(file, 121);
    WriteUInt16(file, count);
    // The file has two passes over the ids: first all names, colours and numbers, then all
    // recording records. Merging the loops would put the fields where the reader does not expect
    // them. The 7 is the height that the short list test looks for.
    for (uint16_t id = 0; id < count; ++id) {
        WriteWideLine(file, id == 0 ? u"Zero" : id == 1 ? u"One" : u"");
        WriteRGBColor8(file, MakeRGBColor(id, id, id));
        WriteInt32(file, 0);
        WriteInt32(file, 7);
        WriteInt32(file, 0);
    }
    // A count of zero goes with the null lists, so each recording record is one number and two
    // empty effect lists.
    const uint16_t empty = 0;
    for (uint16_t id = 0; id < count; ++id) {
        WriteInt32(file, 0);
        WriteEffectList(file, nullptr, nullptr, &empty, kEffectListOfLayer);
        WriteEffectList(file, nullptr, nullptr, &empty, kEffectListOfLayer);
    }
    // Closing flushes the buffered writes, which must reach the file before a test loads it.
    CloseFile(file);
}

}  // namespace

using InstrumentListFile = LayerFixture;

TEST_F(InstrumentListFile, StartsWithItsHeaderAndTheFirstName) {
    ASSERT_TRUE(SaveInstrumentList(false)) << "the list could not be saved";
    const std::vector<uint8_t> bytes = FileBytes(ListPath());
    // Numbers are stored low byte first: 6, then 121, then the bytes 0 and 4, which make 1024, the
    // record count. The name follows as two-byte units ended by 13 and 10, and then the colour 192
    // as 0xC0 three times with a zero byte after it.
    const std::vector<uint8_t> expected = {6, 0, 121, 0, 0, 4, 'O', 0, 't', 0, 'h', 0, 'e', 0, 'r', 0, 13, 0, 10, 0,
                                           0xC0, 0xC0, 0xC0, 0};
    // Must stop the test on a short file, because the next check takes an iterator expected.size()
    // bytes into it.
    ASSERT_GE(bytes.size(), expected.size()) << "the list file is too short";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + expected.size()), expected)
        << "the header, the first name line or its colour is wrong";
    EXPECT_FALSE(std::filesystem::exists(ListPath() + ".tmp")) << "the temporary file was left behind";
}

TEST_F(InstrumentListFile, RoundTripsAUserDefinition) {
    DefineName(300, u"Glass Harp", MakeRGBColor(0x12, 0x34, 0x56));
    InstrumentDefinitionTable[300].height = 42;
    InstrumentDefinitionTable[300].playbackVisuals = 1;
    InstrumentDefinitionTable[300].flags = 0x10040;
    InstrumentDefinitionTable[300].inputDeviceId = 0xCAFE;
    // One unit longer than the 127 that survive, so the cut is tested right at its limit.
    DefineName(301, std::u16string(128, u'x'));
    ASSERT_TRUE(SaveInstrumentList(false));

    // Without this reset the definitions made above would still be in memory, and the checks would
    // pass even if nothing were read.
    ResetInstrumentTables();
    LoadInstrumentList();
    const InstrumentDefinition& read = InstrumentDefinitionTable[300];
    ASSERT_NE(read.name, nullptr) << "the user definition was lost";
    EXPECT_EQ(std::u16string(read.name), u"Glass Harp") << "the name did not come back";
    // Only eight bits per channel are stored, so 0x12 returns as 0x12 * 256 = 0x1200.
    EXPECT_TRUE(ColoursEqual(read.colour, RGBColor{0x1200, 0x3400, 0x5600})) << "the colour must read back as byte x 256";
    EXPECT_EQ(read.height, 42) << "the height did not come back";
    EXPECT_EQ(read.playbackVisuals, 1) << "the playback visuals did not come back";
    EXPECT_EQ(read.flags, 0x10040u) << "the flags did not come back";
    EXPECT_EQ(read.inputDeviceId, 0xCAFEu) << "the input device did not come back";
    ASSERT_NE(InstrumentDefinitionTable[301].name, nullptr);
    EXPECT_EQ(std::u16string(InstrumentDefinitionTable[301].name), std::u16string(127, u'x'))
        << "a 128-unit name must be cut to 127 units";
    // Id 302 follows the overlong name in the file, so this check could also show a reader that
    // lost its place after cutting it.
    EXPECT_EQ(InstrumentDefinitionTable[302].name, nullptr) << "an unnamed id must stay free";
    EXPECT_EQ(std::u16string(InstrumentDefinitionTable[9].name), u"Flute") << "the built-in names were lost";
}

TEST_F(InstrumentListFile, AShortListLeavesTheLaterIdsToTheTypes) {
    // With two records, ids 0 and 1 come from the file. Later ids are refilled if they have a
    // built-in type, as 3 has, and freed if not, as with 35 and the stale 500.
    WriteSmallList(6, 2);
    DefineName(500, u"Stale");
    LoadInstrumentList();
    EXPECT_EQ(std::u16string(InstrumentDefinitionTable[0].name), u"Zero") << "id 0 must take the file's record";
    EXPECT_EQ(std::u16string(InstrumentDefinitionTable[1].name), u"One") << "id 1 must take the file's record";
    EXPECT_EQ(InstrumentDefinitionTable[1].height, 7) << "id 1 must take the file's height";
    ASSERT_NE(InstrumentDefinitionTable[3].name, nullptr) << "a built-in id past the count must be refilled";
    EXPECT_EQ(std::u16string(InstrumentDefinitionTable[3].name), u"Piano");
    EXPECT_EQ(InstrumentDefinitionTable[3].height, kDefaultLayerHeight);
    EXPECT_EQ(InstrumentDefinitionTable[500].name, nullptr) << "a user id past the count must be free";
    EXPECT_EQ(InstrumentDefinitionTable[35].name, nullptr) << "an id without a type must be free";
}

TEST_F(InstrumentListFile, UnreadableListsLeaveOnlyTheBuiltIns) {
    struct Row {
        const char* name;
        bool write;
        uint16_t version;
    };
    // Versions 5 and 7 lie on either side of the accepted 6, so neither an older nor a newer list
    // may be read.
    const Row kRows[] = {{"missing file", false, 0}, {"version 5", true, 5}, {"version 7", true, 7}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Clears the previous row's list, and makes sure that the "missing file" row really finds
        // none.
        std::filesystem::remove(ListPath());
        if (row.write) WriteSmallList(row.version, 2);
        DefineName(200, u"Stale");
        // Renaming a built-in id shows that the load also restores existing names, besides freeing
        // user ids.
        DefineName(0, u"Renamed");
        LoadInstrumentList();
        EXPECT_EQ(InstrumentDefinitionTable[200].name, nullptr) << "a user id must be free";
        ASSERT_NE(InstrumentDefinitionTable[0].name, nullptr) << "the built-in id 0 must be defined";
        // The rejected file calls id 0 "Zero" and memory held "Renamed", so "Other" rules out both
        // as the source.
        EXPECT_EQ(std::u16string(InstrumentDefinitionTable[0].name), u"Other") << "id 0 must come from its type";
    }
}

TEST_F(InstrumentListFile, AFailedSaveKeepsTheListOnDisk) {
    DefineName(300, u"Kept");
    ASSERT_TRUE(SaveInstrumentList(false));
    const std::vector<uint8_t> before = FileBytes(ListPath());
    // A folder where the temporary file must go makes the write fail before the list is touched.
    std::filesystem::create_directory(ListPath() + ".tmp");
    // Makes the table differ from the saved list, so that a save which did reach the file would
    // change its bytes.
    DefineName(301, u"Lost");
    EXPECT_FALSE(SaveInstrumentList(false)) << "a save that could not write must say so";
    EXPECT_EQ(FileBytes(ListPath()), before) << "a failed save changed the list on disk";
    // Takes the blocking folder away again, so that it cannot make later saves to the same path
    // fail.
    std::filesystem::remove(ListPath() + ".tmp");
}
