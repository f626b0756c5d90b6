// The 8-bit and wide string readers keep at most capacity - 1 characters, always terminate, and consume
// an over-long string through its terminator whether the file has a buffer or not, so the next read
// starts at the next field. The writers' forms read back through the readers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/system_string.h"
#include "support/temp_home.h"
#include "support/test_files.h"

namespace {

std::string FreshStringsFolder(const std::string& name) { return FreshTestFolder("strings-" + name); }

// The length comes from the string object, so embedded zero bytes are kept. Callers therefore
// append '\0' to a std::string, as a single literal would be cut at its first zero.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Stores each unit low byte first, so U+97F3 becomes F3 97. No terminator is added; callers put
// one in the text where the format needs it.
std::vector<uint8_t> WideBytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// Buffer sizes every reader case runs with: none, one smaller than a field, and a large one.
constexpr uint32_t kReaderBufferSizes[] = {0, 3, 1 << 16};

}  // namespace

TEST(StringReaders, LineOfAbcCrLfDefReadsAsTwoLines) {
    const std::string folder = FreshStringsFolder("abc-def");
    WriteRawFile(folder + "/lines.txt", Bytes("abc\r\ndef"));
    const std::u16string path = Utf8ToWide(folder + "/lines.txt");
    for (uint32_t bufferSize : kReaderBufferSizes) {
        SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        char line[32];
        // The CR LF pair is bytes 3 and 4, just beyond what three bytes hold, so the 3-byte buffer
        // tries an ending that is not in the same stretch as its line.
        ReadLineA(file, line, sizeof line);
        EXPECT_STREQ(line, "abc") << "the first line is wrong";
        // This last line has no ending of its own; the end of the file closes it.
        ReadLineA(file, line, sizeof line);
        EXPECT_STREQ(line, "def") << "the line feed after the CR was not consumed";
        // The array still holds "def", so an empty result shows that the reader terminates the
        // text even when it reads nothing.
        ReadLineA(file, line, sizeof line);
        EXPECT_STREQ(line, "") << "a read at the end of the file did not give an empty line";
        CloseFile(file);
    }
}

TEST(StringReaders, WideCStringOfTenUnitsWithCapacityFourKeepsThreeAndSkipsTheRest) {
    const std::string folder = FreshStringsFolder("wide-capacity");
    // Ten units, a zero, four units and a zero make 16 units, or 32 bytes.
    std::vector<uint8_t> bytes = WideBytes(std::u16string(u"0123456789") + u'\0' + u"next" + u'\0');
    WriteRawFile(folder + "/wide.bin", bytes);
    const std::u16string path = Utf8ToWide(folder + "/wide.bin");
    // A 3-byte buffer cannot hold whole two-byte units only: the second unit is bytes 2 and 3, so
    // its halves fall on either side of a refill.
    for (uint32_t bufferSize : kReaderBufferSizes) {
        SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        char16_t text[8];
        // The filler makes an overrun visible: with capacity 4 the reader may touch text[0] to
        // text[3], so text[4] must still be '#'.
        std::fill(std::begin(text), std::end(text), u'#');
        ReadWideCString(file, text, 4);
        EXPECT_EQ(std::u16string(text), u"012") << "capacity 4 must keep 3 units and the terminator";
        EXPECT_EQ(text[4], u'#') << "the reader wrote past its capacity";
        // Reaching "next" requires the first call to have dropped "3456789" and the zero after it,
        // although none of that was stored.
        ReadWideCString(file, text, 8);
        EXPECT_EQ(std::u16string(text), u"next") << "the rest of the over-long string was read as the next field";
        CloseFile(file);
    }
}

TEST(StringReaders, OverLongStringsAreConsumedThroughTheirTerminator) {
    // Each row sets one of the two reader pointers and leaves the other null; `wide` tells the
    // loop which one may be called.
    struct ReaderRow {
        const char* name;
        std::vector<uint8_t> contents;  // an over-long string, then "ok" in the same form
        bool wide;
        void (*readNarrow)(FILE*, char*, uint32_t);
        void (*readWide)(FILE*, char16_t*, uint32_t);
    };
    // In each row the first read keeps "abc" and must discard "defgh" with its ending, so that the
    // second read starts at "ok".
    const ReaderRow rows[] = {
        {"ReadCStringA", Bytes(std::string("abcdefgh") + '\0' + "ok" + '\0'), false, ReadCStringA, nullptr},
        {"ReadLineA", Bytes("abcdefgh\r\nok\r\n"), false, ReadLineA, nullptr},
        {"ReadWideCString", WideBytes(std::u16string(u"abcdefgh") + u'\0' + u"ok" + u'\0'), true, nullptr,
         ReadWideCString},
        {"ReadWideLine", WideBytes(u"abcdefgh\r\nok\r\n"), true, nullptr, ReadWideLine},
    };
    const std::string folder = FreshStringsFolder("over-long");
    for (const ReaderRow& row : rows) {
        const std::string file8 = folder + "/" + row.name + ".bin";
        WriteRawFile(file8, row.contents);
        const std::u16string path = Utf8ToWide(file8);
        for (uint32_t bufferSize : kReaderBufferSizes) {
            SCOPED_TRACE(std::string(row.name) + " with a buffer of " + std::to_string(bufferSize) + " bytes");
            FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
            ASSERT_NE(file, nullptr);
            if (row.wide) {
                char16_t text[4];
                // Wide capacities count units, not bytes. Passing sizeof text would say 8 for an
                // array of 4 and allow a write past its end.
                row.readWide(file, text, 4);
                EXPECT_EQ(std::u16string(text), u"abc") << "the over-long string was not cut to capacity - 1";
                row.readWide(file, text, 4);
                EXPECT_EQ(std::u16string(text), u"ok") << "the next field did not start after the terminator";
            } else {
                char text[4];
                row.readNarrow(file, text, 4);
                EXPECT_STREQ(text, "abc") << "the over-long string was not cut to capacity - 1";
                row.readNarrow(file, text, 4);
                EXPECT_STREQ(text, "ok") << "the next field did not start after the terminator";
            }
            CloseFile(file);
        }
    }
}

TEST(StringReaders, UnbufferedLineStopsAtAZeroByteAndCapacityOneGivesEmpty) {
    const std::string folder = FreshStringsFolder("zero");
    WriteRawFile(folder + "/zero.bin", Bytes(std::string("ab") + '\0' + "cd\r\n"));
    const std::u16string path = Utf8ToWide(folder + "/zero.bin");
    FILE* file = OpenFile(path.c_str(), kFileModeRead, false, 0);
    ASSERT_NE(file, nullptr);
    // The x filler means that an empty string after the first read can only come from a terminator
    // the reader wrote.
    char text[8] = "xxxxxxx";
    // Capacity 1 has room for the terminator alone, yet the call still consumes "ab" and the zero
    // byte that ends that line. The next read therefore gives "cd" and not "ab".
    ReadLineA(file, text, 1);
    EXPECT_STREQ(text, "") << "capacity 1 must give an empty, terminated string";
    ReadLineA(file, text, sizeof text);
    EXPECT_STREQ(text, "cd") << "an unbuffered line read did not end at the zero byte";
    CloseFile(file);
}

TEST(StringReaders, WrittenStringsReadBackWithAndWithoutABuffer) {
    const std::string folder = FreshStringsFolder("round-trip");
    // Plain letters have a zero high byte ('F' is 46 00), so a wide reader must test whole units
    // for the terminator; testing single bytes would stop inside the first letter.
    const std::u16string wideText = u"Fl\u00fcgel \u97f3";
    const std::string narrowText = "Fl\xc3\xbcgel";
    std::vector<uint8_t> firstBytes;
    for (uint32_t writeBuffer : kReaderBufferSizes) {
        SCOPED_TRACE("written with a buffer of " + std::to_string(writeBuffer) + " bytes");
        const std::string file8 = folder + "/strings" + std::to_string(writeBuffer) + ".bin";
        const std::u16string path = Utf8ToWide(file8);
        FILE* file = OpenFile(path.c_str(), kFileModeWrite, false, writeBuffer);
        ASSERT_NE(file, nullptr);
        // The writers and CloseFile answer a null pointer on success, unlike ReadBytes, which
        // answers 0.
        EXPECT_EQ(WriteCStringA(file, narrowText.c_str()), nullptr);
        EXPECT_EQ(WriteLineA(file, "line"), nullptr);
        EXPECT_EQ(WriteWideCString(file, wideText.c_str()), nullptr);
        EXPECT_EQ(WriteWideLine(file, u"wide line"), nullptr);
        // Buffered output may reach the file only at the close, so the bytes are not examined
        // unless it succeeded.
        ASSERT_EQ(CloseFile(file), nullptr);
        const std::vector<uint8_t> bytes = FileBytes(file8);
        // The unbuffered pass comes first and sets the reference; the two buffered passes are then
        // compared with it.
        if (firstBytes.empty()) firstBytes = bytes;
        EXPECT_EQ(bytes, firstBytes) << "the same strings gave different bytes with another buffer";

        // Every written file is read with each buffer size, nine pairs in all, so the two sides
        // need not agree on buffering.
        for (uint32_t readBuffer : kReaderBufferSizes) {
            SCOPED_TRACE("read with a buffer of " + std::to_string(readBuffer) + " bytes");
            file = OpenFile(path.c_str(), kFileModeRead, false, readBuffer);
            ASSERT_NE(file, nullptr);
            char narrow[32];
            char16_t wide[32];
            // The file carries no field marks, so the reads must follow the order and form of the
            // writes exactly.
            ReadCStringA(file, narrow, sizeof narrow);
            EXPECT_EQ(std::string(narrow), narrowText);
            ReadLineA(file, narrow, sizeof narrow);
            EXPECT_STREQ(narrow, "line");
            ReadWideCString(file, wide, 32);
            EXPECT_EQ(std::u16string(wide), wideText) << "a wide string did not survive the round trip";
            ReadWideLine(file, wide, 32);
            EXPECT_EQ(std::u16string(wide), u"wide line");
            uint8_t extra = 0;
            // ReadBytes answers 0 when it got everything asked for. An answer of 1 for one byte
            // means the file had already ended.
            EXPECT_EQ(ReadBytes(file, &extra, 1), 1u) << "bytes were left over after the last string";
            CloseFile(file);
        }
    }
    // The expected start is 14 bytes: seven for the name, since its U+00FC takes two, then a zero,
    // then "line" with CR LF. It guards against a writer and reader that agree with each other on
    // a different format.
    const std::vector<uint8_t> expectedStart = Bytes(narrowText + '\0' + "line\r\n");
    // std::equal takes no end for its second range, so without this check a short file would be
    // read past its end.
    ASSERT_GE(firstBytes.size(), expectedStart.size());
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), firstBytes.begin()))
        << "8-bit strings are not stored as their bytes with a zero or CR LF ending";
}
