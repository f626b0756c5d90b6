// A file written one field at a time, as the application's formats are, holds the same bytes whatever
// write buffer it had, and reads back to the same records whatever read buffer it has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/system_string.h"
#include "support/temp_home.h"
#include "support/test_files.h"

namespace {

// Carries one value for each kind of field the byte-order functions write. SampleRecords fills it
// by position and WriteRecord and ReadRecord handle the members in this order, so a new member has
// to be added to those three and to SameRecord, or it goes untested.
struct SampleRecord {
    int32_t id;
    uint16_t flags;
    uint32_t rate24;
    float gain;
    double seconds;
    int64_t frames;
    RGBColor colour;
    Rect32 box;
    std::u16string name;
    std::string tag;
};

// Floating-point members are compared exactly. That holds only because the samples are finite and
// keep their own width in the file; a NaN sample would never equal itself.
bool SameRecord(const SampleRecord& a, const SampleRecord& b) {
    return a.id == b.id && a.flags == b.flags && a.rate24 == b.rate24 && a.gain == b.gain &&
           a.seconds == b.seconds && a.frames == b.frames && a.colour.red == b.colour.red &&
           a.colour.green == b.colour.green && a.colour.blue == b.colour.blue && a.box.top == b.box.top &&
           a.box.left == b.box.left && a.box.bottom == b.box.bottom && a.box.right == b.box.right &&
           a.name == b.name && a.tag == b.tag;
}

std::vector<SampleRecord> SampleRecords() {
    std::vector<SampleRecord> records;
    for (int i = 0; i < 200; ++i) {
        const uint32_t byte = static_cast<uint32_t>(i % 256);
        // The values stay in range except where wrapping is wanted: at i = 199 the id is -1575881,
        // and 199 * 331 = 65869 wraps to flags 333. The shift stops at 62 to keep clear of the
        // sign bit of frames. Colour components have a zero low byte, so the full 16-bit
        // comparison still holds after the 8-bit colour functions.
        records.push_back(SampleRecord{
            -i * 7919, static_cast<uint16_t>(i * 331), static_cast<uint32_t>(44100 + i) & 0xFFFFFF,
            static_cast<float>(i) / 3.0f, i * 0.001 - 5.0, int64_t{1} << (i % 63),
            RGBColor{static_cast<uint16_t>(byte << 8), static_cast<uint16_t>((255 - byte) << 8), 0},
            Rect32{i, -i, i * 2, i * 3}, u"Note " + Utf8ToWide(std::to_string(i)) + u" \u266a",
            "tag" + std::string(static_cast<size_t>(i % 5), 'x')});
    }
    return records;
}

FileErrorRecord* WriteRecord(FILE* file, const SampleRecord& r) {
    FileErrorRecord* failure = nullptr;
    // A braced list is evaluated left to right, so this order is the file layout that ReadRecord
    // must follow. All ten writes run before the loop looks at any result, and the last failure is
    // the one returned.
    for (FileErrorRecord* result :
         {WriteInt32(file, r.id), WriteUInt16(file, r.flags), WriteUInt24BE(file, r.rate24), WriteFloat32(file, r.gain),
          WriteFloat64BE(file, r.seconds), WriteInt64(file, r.frames), WriteRGBColor8(file, r.colour),
          WriteRect32(file, r.box), WriteWideLine(file, r.name.c_str()), WriteCStringA(file, r.tag.c_str())}) {
        if (result != nullptr) failure = result;
    }
    return failure;
}

// The numeric reads give no error here, so a short or misaligned read shows up only as a mismatch
// in SameRecord.
SampleRecord ReadRecord(FILE* file) {
    SampleRecord r{};
    r.id = ReadInt32(file);
    r.flags = ReadUInt16(file);
    r.rate24 = ReadUInt24BE(file);
    r.gain = ReadFloat32(file);
    r.seconds = ReadFloat64BE(file);
    r.frames = ReadInt64(file);
    r.colour = ReadRGBColor8(file);
    ReadRect32(file, &r.box);
    char16_t name[64];
    ReadWideLine(file, name, 64);
    r.name = name;
    char tag[16];
    ReadCStringA(file, tag, sizeof tag);
    r.tag = tag;
    return r;
}

// No buffer; a 7-byte buffer that every few fields overflow; a buffer larger than the file.
constexpr uint32_t kBufferSizes[] = {0, 7, 1 << 20};

}  // namespace

TEST(FieldByFieldFiles, ReadBackTheSameWithOrWithoutABuffer) {
    const std::string folder = TestHomeFolder() + "/field-by-field";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::vector<SampleRecord> records = SampleRecords();

    // Filled by the first pass, which is the unbuffered one because kBufferSizes starts with 0;
    // the buffered passes are compared with it.
    std::vector<uint8_t> referenceBytes;
    for (uint32_t writeBuffer : kBufferSizes) {
        SCOPED_TRACE("written with a buffer of " + std::to_string(writeBuffer) + " bytes");
        const std::string file8 = folder + "/records" + std::to_string(writeBuffer) + ".bin";
        const std::u16string path = Utf8ToWide(file8);
        FILE* file = OpenFile(path.c_str(), kFileModeWrite, false, writeBuffer);
        ASSERT_NE(file, nullptr);
        for (const SampleRecord& record : records) {
            ASSERT_EQ(WriteRecord(file, record), nullptr) << "writing record " << record.id << " failed";
        }
        // The close has to come before FileBytes, since buffered bytes may reach the file only
        // then.
        ASSERT_EQ(CloseFile(file), nullptr) << "closing the written file failed";
        const std::vector<uint8_t> bytes = FileBytes(file8);
        if (referenceBytes.empty()) referenceBytes = bytes;
        EXPECT_EQ(bytes, referenceBytes) << "the write buffer changed the bytes of the file";

        // Each written file is read with all three sizes, giving nine combinations of write and
        // read buffer.
        for (uint32_t readBuffer : kBufferSizes) {
            SCOPED_TRACE("read with a buffer of " + std::to_string(readBuffer) + " bytes");
            file = OpenFile(path.c_str(), kFileModeRead, false, readBuffer);
            ASSERT_NE(file, nullptr);
            for (size_t i = 0; i < records.size(); ++i) {
                ASSERT_TRUE(SameRecord(ReadRecord(file), records[i])) << "record " << i << " read back differently";
            }
            // ReadBytes returns the count it could not deliver, so 1 here means that the file
            // ended exactly after the last record.
            uint8_t extra = 0;
            EXPECT_EQ(ReadBytes(file, &extra, 1), 1u) << "bytes were left after the last record";
            EXPECT_EQ(CloseFile(file), nullptr);
        }
    }
}
