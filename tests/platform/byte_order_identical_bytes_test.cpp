// The byte-order family writes the same bytes through a buffered file, an unbuffered file and a ninth
// buffered file (which gets no buffer), and reads them back the same way with and without a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/system_string.h"
#include "support/temp_home.h"
#include "support/test_files.h"

namespace {

// Pins the stored layout of byte-order fields to bytes spelled out by hand. One table pairs a
// writer, its expected bytes and a reader: the first test runs the writers into four files and
// compares whole files, and the second runs the readers over a file built straight from the
// expected bytes. Rows follow one another without seeking, so writing, expecting and reading must
// go through the table in the same order. The remaining tests cover single values, colours, a
// short file and fields in memory.
std::string FreshByteOrderFolder(const std::string& name) { return FreshTestFolder("byte-order-" + name); }

// A row's writer, expected bytes and reader must agree on the field's length. A reader that takes
// one byte too many shifts every later row, so the first failing row is the one to look at.
struct FieldRow {
    const char* name;
    std::function<FileErrorRecord*(FILE*)> write;
    std::vector<uint8_t> bytes;
    // Gets the file positioned at the row's first byte and must leave it just after the last one.
    std::function<bool(FILE*)> readsBack;
};

// The rows add up to 86 bytes. Values are chosen so that a wrong byte order shows: 0xBEEF is EF BE
// low byte first and BE EF high byte first. The negative Int64BE value is the complement plus one,
// so its last byte is F8 (F7 + 1) while the others are plain complements, FE down to F8.
const std::vector<FieldRow>& FieldRows() {
    static const std::vector<FieldRow> rows = {
        {"UInt16", [](FILE* f) { return WriteUInt16(f, 0xBEEF); }, {0xEF, 0xBE},
         [](FILE* f) { return ReadUInt16(f) == 0xBEEF; }},
        {"UInt16BE", [](FILE* f) { return WriteUInt16BE(f, 0xBEEF); }, {0xBE, 0xEF},
         [](FILE* f) { return ReadUInt16BE(f) == 0xBEEF; }},
        {"UInt24", [](FILE* f) { return WriteUInt24(f, 0x123456); }, {0x56, 0x34, 0x12},
         [](FILE* f) { return ReadUInt24(f) == 0x123456u; }},
        {"UInt24BE", [](FILE* f) { return WriteUInt24BE(f, 0xFEDCBA); }, {0xFE, 0xDC, 0xBA},
         [](FILE* f) { return ReadUInt24BE(f) == 0xFEDCBAu; }},
        {"Int32", [](FILE* f) { return WriteInt32(f, -2); }, {0xFE, 0xFF, 0xFF, 0xFF},
         [](FILE* f) { return ReadInt32(f) == -2; }},
        {"Int32BE", [](FILE* f) { return WriteInt32BE(f, 0x01020304); }, {0x01, 0x02, 0x03, 0x04},
         [](FILE* f) { return ReadInt32BE(f) == 0x01020304; }},
        {"Float32", [](FILE* f) { return WriteFloat32(f, 1.5f); }, {0x00, 0x00, 0xC0, 0x3F},
         [](FILE* f) { return ReadFloat32(f) == 1.5f; }},
        {"Float32BE", [](FILE* f) { return WriteFloat32BE(f, 1.5f); }, {0x3F, 0xC0, 0x00, 0x00},
         [](FILE* f) { return ReadFloat32BE(f) == 1.5f; }},
        {"Int64", [](FILE* f) { return WriteInt64(f, 0x0102030405060708); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
         [](FILE* f) { return ReadInt64(f) == 0x0102030405060708; }},
        {"Int64BE", [](FILE* f) { return WriteInt64BE(f, -0x0102030405060708); },
         {0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF8},
         [](FILE* f) { return ReadInt64BE(f) == -0x0102030405060708; }},
        {"Float64", [](FILE* f) { return WriteFloat64(f, -2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0},
         [](FILE* f) { return ReadFloat64(f) == -2.0; }},
        {"Float64BE", [](FILE* f) { return WriteFloat64BE(f, -2.0); }, {0xC0, 0, 0, 0, 0, 0, 0, 0},
         [](FILE* f) { return ReadFloat64BE(f) == -2.0; }},
        {"RGBColor8", [](FILE* f) { return WriteRGBColor8(f, RGBColor{0x1234, 0xABCD, 0x00FF}); },
         {0x12, 0xAB, 0x00, 0x00},
         [](FILE* f) {
             // The row writes 0x1234, 0xABCD and 0x00FF, but only 12, AB and 00 are stored, so the
             // check compares with the reduced channels and not with the written ones.
             const RGBColor c = ReadRGBColor8(f);
             return c.red == 0x1200 && c.green == 0xAB00 && c.blue == 0x0000;
         }},
        {"Rect32", [](FILE* f) { return WriteRect32(f, Rect32{1, 2, 3, 4}); },
         {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0},
         [](FILE* f) {
             // The struct runs top, left, bottom, right, while the file holds left, top, right,
             // bottom. Rect32{1, 2, 3, 4} is therefore stored as 2, 1, 4, 3, and four different
             // values expose any swapped pair.
             Rect32 r{};
             ReadRect32(f, &r);
             return r.top == 1 && r.left == 2 && r.bottom == 3 && r.right == 4;
         }},
        {"Point32", [](FILE* f) { return WritePoint32(f, 5, -1); }, {5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         [](FILE* f) {
             // Both start at 0, which neither expected value is, so a reader that stores nothing
             // fails the row.
             int32_t first = 0;
             int32_t second = 0;
             ReadPoint32(f, &first, &second);
             return first == 5 && second == -1;
         }},
    };
    return rows;
}

// Joins the rows in table order with no padding, which is the layout WriteTable must produce.
std::vector<uint8_t> ExpectedTableBytes() {
    std::vector<uint8_t> all;
    for (const FieldRow& row : FieldRows()) all.insert(all.end(), row.bytes.begin(), row.bytes.end());
    return all;
}

// Writes every row of the table into an open file and closes it; false when any call reported failure.
bool WriteTable(FILE* file) {
    bool allStored = true;
    for (const FieldRow& row : FieldRows()) {
        // A failure is only remembered, so the remaining rows are still written and the file still
        // reaches CloseFile.
        if (row.write(file) != nullptr) allStored = false;
    }
    // CloseFile stands first in the condition so that it runs even after a failed row; with the
    // operands swapped, a failure would leave the file open and its buffer slot taken.
    return CloseFile(file) == nullptr && allStored;
}

// A buffer of 5 bytes makes most fields straddle a flush or a refill.
constexpr uint32_t kTinyBuffer = 5;
// 1048576 bytes, far more than the table's 86, so the table alone can't fill it.
constexpr uint32_t kLargeBuffer = 1 << 20;

}  // namespace

// Each variant is written and closed before the next one opens, so the first three leave all slots
// free for the holders. The files are compared with the table and not just with each other, so an
// error shared by all four would still show.
TEST(ByteOrderFamily, BufferedUnbufferedAndNinthBufferedFilesHoldIdenticalBytes) {
    const std::string folder = FreshByteOrderFolder("identical");
    const std::u16string buffered = Utf8ToWide(folder + "/buffered.bin");
    const std::u16string tiny = Utf8ToWide(folder + "/tiny.bin");
    const std::u16string unbuffered = Utf8ToWide(folder + "/unbuffered.bin");
    const std::u16string ninth = Utf8ToWide(folder + "/ninth.bin");

    FILE* file = OpenFile(buffered.c_str(), kFileModeWrite, false, kLargeBuffer);
    ASSERT_NE(file, nullptr) << "a buffered file could not be created";
    // BufferedFileFind gives an index of 0 or more for a file that has a buffer and a negative
    // number for one that has none.
    ASSERT_GE(BufferedFileFind(file), 0) << "a buffered open got no buffer while slots were free";
    EXPECT_TRUE(WriteTable(file)) << "writing the table through a buffer reported a failure";

    file = OpenFile(tiny.c_str(), kFileModeWrite, false, kTinyBuffer);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteTable(file)) << "writing the table through a 5-byte buffer reported a failure";

    file = OpenFile(unbuffered.c_str(), kFileModeWrite, false, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_LT(BufferedFileFind(file), 0) << "an open without a buffer size got a buffer";
    EXPECT_TRUE(WriteTable(file)) << "writing the table unbuffered reported a failure";

    // These files stay open to occupy every slot; nothing is written to them.
    std::vector<FILE*> holders;
    for (int i = 0; i < kBufferedFileSlotCount; ++i) {
        const std::u16string holder = Utf8ToWide(folder + "/holder" + std::to_string(i) + ".bin");
        holders.push_back(OpenFile(holder.c_str(), kFileModeWrite, false, 64));
        ASSERT_NE(holders.back(), nullptr);
        ASSERT_GE(BufferedFileFind(holders.back()), 0) << "buffered file " << i + 1 << " of 8 got no buffer";
    }
    // Asks for the same large buffer as the first file, so the missing buffer can only come from
    // the slots being full, not from the size requested.
    file = OpenFile(ninth.c_str(), kFileModeWrite, false, kLargeBuffer);
    ASSERT_NE(file, nullptr) << "a ninth buffered open failed instead of working unbuffered";
    EXPECT_LT(BufferedFileFind(file), 0) << "a ninth buffered file got a buffer although 8 are in use";
    EXPECT_TRUE(WriteTable(file)) << "writing the table through the ninth file reported a failure";
    // The holders are closed before the count is taken, since each one holds a slot until then.
    for (FILE* holder : holders) EXPECT_EQ(CloseFile(holder), nullptr);
    EXPECT_EQ(BufferedFileCount(), 0u) << "closing every buffered file left slots in use";

    const std::vector<uint8_t> expected = ExpectedTableBytes();
    EXPECT_EQ(FileBytes(folder + "/buffered.bin"), expected) << "buffered file bytes differ from the table";
    EXPECT_EQ(FileBytes(folder + "/tiny.bin"), expected) << "5-byte-buffer file bytes differ from the table";
    EXPECT_EQ(FileBytes(folder + "/unbuffered.bin"), expected) << "unbuffered file bytes differ from the table";
    EXPECT_EQ(FileBytes(folder + "/ninth.bin"), expected) << "ninth buffered file bytes differ from the table";
}

// The input comes from the expected bytes and not from the writers, so a writer and a reader that
// share the same mistake can't hide it from each other.
TEST(ByteOrderFamily, EveryMemberReadsBackWithAndWithoutABuffer) {
    const std::string folder = FreshByteOrderFolder("read-back");
    const std::string path = folder + "/table.bin";
    WriteRawFile(path, ExpectedTableBytes());
    const std::u16string widePath = Utf8ToWide(path);
    // Size 0 reads without a buffer, 5 bytes forces refills inside fields, and the large size can
    // take the whole file at once. The file is opened anew for each, so reading starts at the
    // first row again.
    for (uint32_t bufferSize : {0u, kTinyBuffer, kLargeBuffer}) {
        SCOPED_TRACE("read buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(widePath.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        for (const FieldRow& row : FieldRows()) {
            SCOPED_TRACE(row.name);
            EXPECT_TRUE(row.readsBack(file)) << "the value read back differs from the one written";
        }
        EXPECT_EQ(CloseFile(file), nullptr);
    }
}

// High byte first, 00 00 01 02 is 1 * 256 + 2 = 258; low byte first it would be 0x02010000, or
// 33619968.
TEST(ByteOrderFamily, BigEndianInt32Of00000102Is258) {
    const std::string folder = FreshByteOrderFolder("258");
    WriteRawFile(folder + "/258.bin", {0x00, 0x00, 0x01, 0x02});
    const std::u16string path = Utf8ToWide(folder + "/258.bin");
    // A 3-byte buffer is smaller than the 4-byte field, so the value can't come from a single
    // fill.
    for (uint32_t bufferSize : {0u, 3u, kLargeBuffer}) {
        SCOPED_TRACE("read buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadInt32BE(file), 258) << "00 00 01 02 read big-endian is not 258";
        CloseFile(file);
    }
}

// Writes two colours, checks the stored bytes, then reads them back to show what the reduction to
// 8 bits per channel loses.
TEST(ByteOrderFamily, ColourKeepsOnlyTheHighBytes) {
    const std::string folder = FreshByteOrderFolder("colour");
    const std::u16string path = Utf8ToWide(folder + "/colour.bin");
    FILE* file = OpenFile(path.c_str(), kFileModeWrite, false, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteRGBColor8(file, RGBColor{0x1234, 0xABCD, 0x00FF}), nullptr);
    EXPECT_EQ(WriteRGBColor8(file, MakeRGBColor(255, 1, 128)), nullptr);
    // The close has to come before FileBytes and the second open, so that both see the complete
    // file.
    ASSERT_EQ(CloseFile(file), nullptr);
    EXPECT_EQ(FileBytes(folder + "/colour.bin"), (std::vector<uint8_t>{0x12, 0xAB, 0x00, 0x00, 0xFF, 0x01, 0x80, 0x00}))
        << "a colour is not stored as its three high bytes and a zero";

    file = OpenFile(path.c_str(), kFileModeRead, false, 64);
    ASSERT_NE(file, nullptr);
    const RGBColor first = ReadRGBColor8(file);
    const RGBColor second = ReadRGBColor8(file);
    CloseFile(file);
    EXPECT_EQ(first.red, 0x1200);
    EXPECT_EQ(first.green, 0xAB00);
    EXPECT_EQ(first.blue, 0x0000) << "the low byte of a colour channel came back";
    // 255 * 256 is 0xFF00, whereas 255 * 257 would be 0xFFFF; full intensity thus comes back
    // slightly lower than the 16-bit maximum.
    EXPECT_EQ(second.red, 0xFF00) << "a stored byte b must read back as b * 256, not b * 257";
    // The stored byte 1 comes back as 0x0100. Taking its high byte would give 1, so the expected 0
    // shows that the 8-bit getter scales differently and that a channel can drop by one on a round
    // trip.
    EXPECT_EQ(RGBColorGreen8(second), 0u) << "byte 1 read back as b * 256 truncates to 0 in 8 bits";
}

// Covers a field cut off in the middle, with and without a buffer.
TEST(ByteOrderFamily, ReadsPastTheEndGiveZeroBytes) {
    const std::string folder = FreshByteOrderFolder("past-end");
    WriteRawFile(folder + "/short.bin", {0x11, 0x22});
    const std::u16string path = Utf8ToWide(folder + "/short.bin");
    for (uint32_t bufferSize : {0u, kLargeBuffer}) {
        SCOPED_TRACE("read buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        // The bytes present keep their places, 11 lowest and 22 next, and the two missing high
        // bytes count as 0, giving 0x00002211.
        EXPECT_EQ(ReadInt32(file), 0x2211) << "the two missing bytes of a cut-short Int32 must read as 0";
        // Asked only after the read, because it is the read past the last byte that must make the
        // end visible.
        EXPECT_TRUE(IsEndOfFile(file)) << "the end of the file was not reported after reading past it";
        CloseFile(file);
    }
}

TEST(ByteOrderIdenticalBytes, InMemoryFieldsMatchTheFileWritersAndStayInTheirBytes) {
    // Sentinels around each field show a writer that spills into its neighbours.
    uint8_t bytes[8];
    // 0xAA occurs in neither test value, so a sentinel can't be mistaken for a field byte.
    std::memset(bytes, 0xAA, sizeof bytes);
    // The odd offset also requires the writer to work at an unaligned address.
    PutUInt16LE(bytes + 1, 0xBEEF);
    const uint8_t expected16[8] = {0xAA, 0xEF, 0xBE, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(bytes, expected16, sizeof bytes), 0) << "a 16-bit header field is not low byte first";
    // Refilled so that bytes of the 16-bit field don't stay behind where the next check expects
    // sentinels.
    std::memset(bytes, 0xAA, sizeof bytes);
    PutUInt32LE(bytes + 2, 0xFFFFFFFEu);
    const uint8_t expected32[8] = {0xAA, 0xAA, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(bytes, expected32, sizeof bytes), 0) << "a 32-bit header field is not low byte first";
}
