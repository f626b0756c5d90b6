// The wave reader on small RIFF/WAVE files built here: where the samples start, how many frames and
// bytes there are, where the patchable fields lie, which files it refuses with which code, and the
// format block with its extension.
#include <gtest/gtest.h>

#include <vector>

#include "document/wave/wave_reader.h"
#include "media/media_test_files.h"

namespace {

// Builds RIFF files in memory, writes them to disk and checks what the reader reports after
// opening them. A table drives the main test: a row holds a file image, the expected result code
// and the expected offsets and counts, and the loop writes, opens, compares and closes before the
// next row reuses the same path. A reader that opened must be closed by its caller, while a failed
// open leaves nothing to close. The remaining tests cover a format block with an extension, null
// records and a missing file.
std::vector<uint8_t> Bytes(size_t count, uint8_t value = 0x11) {
    return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> U32Bytes(uint32_t value) {
    std::vector<uint8_t> bytes;
    AppendU32(&bytes, value);
    return bytes;
}

// The payload is 4 + 4 + 4 + 5 + 1 = 18 bytes; the last zero pads the five-letter text to an even
// length and is not counted in its size field. With its 8-byte header the LIST chunk moves the
// samples from offset 44 to 70.
std::vector<uint8_t> ListPayload() {
    std::vector<uint8_t> bytes;
    AppendText(&bytes, "INFO");
    AppendText(&bytes, "ISFT");
    AppendU32(&bytes, 5);
    AppendText(&bytes, "korvo");
    bytes.push_back(0);
    return bytes;
}

// One file image and what the reader must make of it. When result is not 0 the loop stops after
// the handle and format checks, so the offsets and counts of such a row are never compared.
struct ReaderRow {
    const char* name;
    std::vector<uint8_t> file;
    int32_t result;
    uint32_t dataOffset;
    uint32_t dataSize;
    // Counts frames, not single values: 8 bytes of 16-bit stereo are 2 frames. When a fact chunk
    // is present its number is expected here, even if the data chunk holds more.
    uint32_t sampleCount;
    // Offset of the number inside the fact chunk, 44 when the chunk directly follows a 16-byte
    // "fmt " (12 + 24 + 8); kWaveFieldAbsent when there is no fact chunk.
    uint32_t factValueOffset;
    uint32_t dataSizeFieldOffset;
};

}  // namespace

TEST(WaveReaderOpen, FixturesGiveFormatOffsetsAndCounts) {
    const uint32_t kAbsent = kWaveFieldAbsent;
    const std::vector<uint8_t> mono16 = FormatBytes(1, 1, 48000, 16);
    // Expected data sizes follow from the frame count, as frames * channels * bits / 8, not from
    // the chunk's size field. 100 bytes at block align 3 give 33 frames and 99 bytes; tag 2 with a
    // fact of 100 at 4 bits gives 50 of its 60 bytes. The 14-byte "fmt " ends before the bit
    // depth, so 8 bytes still count as 4 frames but the size comes out as 0.
    const std::vector<ReaderRow> rows = {
        {"fact says 0 samples whatever data holds",
         BuildRiff("WAVE", {{"fmt ", mono16}, {"fact", U32Bytes(0)}, {"data", Bytes(100)}}), 0, 56, 0, 0, 44, 52},
        {"block align 3 without fact rounds down",
         BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 1, 48000, 24)}, {"data", Bytes(100)}}), 0, 44, 99, 33, kAbsent, 40},
        {"LIST between fmt and data is skipped",
         BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 2, 44100, 16)}, {"LIST", ListPayload()}, {"data", Bytes(8)}}),
         0, 70, 8, 2, kAbsent, 66},
        {"oversized chunk after data is ignored",
         BuildRiff("WAVE", {{"fmt ", mono16}, {"data", Bytes(8)}, {"junk", Bytes(4), 1000}}), 0, 44, 8, 4, kAbsent, 40},
        {"oversized chunk before data fails",
         BuildRiff("WAVE", {{"fmt ", mono16}, {"junk", Bytes(4), 1000}, {"data", Bytes(8)}}), 8, 0, 0, kAbsent, kAbsent, kAbsent},
        {"tag 2 with fact opens",
         BuildRiff("WAVE", {{"fmt ", FormatBytes(2, 1, 8000, 4)}, {"fact", U32Bytes(100)}, {"data", Bytes(60)}}),
         0, 56, 50, 100, 44, 52},
        {"tag 2 without fact is refused",
         BuildRiff("WAVE", {{"fmt ", FormatBytes(2, 1, 8000, 4)}, {"data", Bytes(60)}}), 12, 0, 0, kAbsent, kAbsent, kAbsent},
        {"truncated data keeps the whole frames present",
         BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 2, 44100, 16)}, {"data", Bytes(10), 1000}}, 1036), 0, 44, 8, 2, kAbsent, 40},
        {"empty data chunk is replaced by a later one",
         BuildRiff("WAVE", {{"fmt ", mono16}, {"data", {}}, {"data", Bytes(4)}}), 0, 52, 4, 2, kAbsent, 48},
        {"short fmt chunk is taken as it is",
         BuildRiff("WAVE", {{"fmt ", std::vector<uint8_t>(mono16.begin(), mono16.begin() + 14)}, {"data", Bytes(8)}}),
         0, 42, 0, 4, kAbsent, 38},
        {"no fmt chunk", BuildRiff("WAVE", {{"data", Bytes(8)}}), 1, 0, 0, kAbsent, kAbsent, kAbsent},
        {"not a WAVE form", BuildRiff("AVI ", {{"fmt ", mono16}, {"data", Bytes(8)}}), 6, 0, 0, kAbsent, kAbsent, kAbsent},
    };
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = MediaTestPath("fixture.wav");
        WriteWholeFile(path, row.file);
        DLWaveReader reader;
        // The 5 only has to come back unchanged in reader.mode, which a 0 would show less clearly.
        const int32_t result = DLWaveReaderOpen(&reader, ToUtf16(path).c_str(), 5);
        EXPECT_EQ(result, row.result) << "the reader's result code is wrong";
        if (result != 0) {
            EXPECT_EQ(reader.handle, nullptr) << "a failed open left the file open";
            EXPECT_EQ(reader.format, nullptr) << "a failed open kept the format block";
            continue;
        }
        EXPECT_EQ(reader.mode, 5u) << "the caller's mode was not kept";
        EXPECT_EQ(reader.dataOffset, row.dataOffset) << "samples would be read from the wrong offset";
        EXPECT_EQ(reader.dataSize, row.dataSize) << "the sample data size is wrong";
        EXPECT_EQ(reader.sampleCount, row.sampleCount) << "the frame count is wrong";
        EXPECT_EQ(reader.factValueOffset, row.factValueOffset) << "the fact count would be patched in the wrong place";
        EXPECT_EQ(reader.dataSizeFieldOffset, row.dataSizeFieldOffset) << "the data size would be patched in the wrong place";
        EXPECT_EQ(DLWaveReaderClose(&reader), 0);
    }
}

TEST(WaveReaderOpen, FormatBlockHoldsTheChunkAndItsExtension) {
    std::vector<uint8_t> format = FormatBytes(0xFFFE, 2, 96000, 24, true);
    format[16] = 22;  // extension size
    // 18 bytes of fields plus the 22 announced extension bytes make 40; the filler value marks the
    // extension so that it can be recognised after loading.
    format.resize(40, 0x5A);
    const std::string path = MediaTestPath("extensible.wav");
    WriteWholeFile(path, BuildRiff("WAVE", {{"fmt ", format}, {"data", Bytes(12)}}));
    DLWaveReader reader;
    ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(path).c_str(), 0), 0);
    EXPECT_EQ(reader.format->formatTag, 0xFFFE);
    EXPECT_EQ(reader.format->channels, 2);
    EXPECT_EQ(reader.format->sampleRate, 96000u);
    EXPECT_EQ(reader.format->bitsPerSample, 24);
    EXPECT_EQ(reader.format->extensionSize, 22);
    const uint8_t* extension = reinterpret_cast<const uint8_t*>(reader.format) + 20;
    // 20 + 19 is byte 39 of the block, matching the last byte of the 40-byte chunk, so a block cut
    // off at the fixed record would fail here.
    EXPECT_EQ(extension[19], 0x5A) << "the extension bytes after the record were not read";
    // 12 data bytes at 2 channels * 3 bytes are 2 frames.
    EXPECT_EQ(reader.sampleCount, 2u);
    DLWaveReaderClose(&reader);
    EXPECT_EQ(DLWaveReaderClose(nullptr), kWaveReaderNoRecord);
    EXPECT_EQ(DLWaveReaderOpen(nullptr, ToUtf16(path).c_str(), 0), kWaveReaderNoRecord);
}

TEST(WaveReaderOpen, MissingFileCannotBeRead) {
    DLWaveReader reader;
    EXPECT_EQ(DLWaveReaderOpen(&reader, MediaTestPath16("absent.wav").c_str(), 0), kWaveReaderCannotRead);
}
