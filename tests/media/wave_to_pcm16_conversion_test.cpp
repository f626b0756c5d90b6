// WavWriteFromStream: the 16-bit copy of 8-, 24- and 32-bit wave files value by value (unsigned
// bytes, dropped low bytes, integer rounding toward zero, floats rounded and held at the limits), its
// 44-byte header, the size of a stereo 24-bit copy, and an output that cannot be created. Widths without a
// conversion are in damaged_wave_headers_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/media_test_files.h"
#include "document/wave/wave_to_pcm16.h"

namespace {

// Converts small wave files to 16-bit PCM and checks the copies byte by byte. A source is written
// to disk and opened with the wave reader, and the open reader is handed to the converter together
// with an output path. The converter gives 0 on success and leaves the reader open, so the caller
// closes it afterwards, also when the output could not be created. Sample values are packed by
// copying their memory, which gives the file's byte order on a little-endian machine.
std::vector<uint8_t> FloatBytes(const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Int32Bytes(const std::vector<int32_t>& values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// One mono source and the 16-bit values it must turn into.
struct ConversionRow {
    const char* name;
    uint16_t tag;
    uint16_t bits;
    std::vector<uint8_t> samples;   // one channel
    std::vector<int16_t> expected;
    // Equals the length of expected, as there is one channel: the 9 bytes of the 24-bit row are 3
    // frames.
    uint32_t frames;
};

}  // namespace

TEST(WaveToPcm16, EachSourceWidthConvertsValueByValue) {
    // 8-bit values are centred on 128 and scaled by 256, so 255 gives 127 * 256 = 32512. The
    // 24-bit bytes 12 34 56 lose the lowest and give 0x5634. For 32-bit integers, -131079 / 65536
    // is a little below -2 and must give -2, where an arithmetic shift would give -3. Floats
    // beyond full scale, such as 1.5 and -2.0, stop at 32767 and -32768.
    const std::vector<ConversionRow> rows = {
        {"8-bit unsigned", 1, 8, {0, 128, 255, 1}, {-32768, 0, 32512, -32512}, 4},
        {"24-bit keeps the upper 16 bits", 1, 24, {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80},
         {0x5634, -1, -32768}, 3},
        {"32-bit integers round toward zero", 1, 32, Int32Bytes({65536 * 3 + 5, -65536 * 2 - 7, 2147483647}),
         {3, -2, 32767}, 3},
        {"32-bit floats round half away and clamp", 3, 32,
         FloatBytes({0.5f, -0.5f, 1.0f, 1.5f, -2.0f, 0.0f}), {16384, -16384, 32767, 32767, -32768, 0}, 6},
    };
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string source = MediaTestPath("source.wav");
        WriteWholeFile(source, BuildRiff("WAVE", {{"fmt ", FormatBytes(row.tag, 1, 22050, row.bits)}, {"data", row.samples}}));
        DLWaveReader reader;
        ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(source).c_str(), 0), 0);
        const std::string output = MediaTestPath("copy16.wav");
        EXPECT_EQ(WavWriteFromStream(&reader, ToUtf16(output).c_str()), 0u) << "the 16-bit copy failed";
        EXPECT_NE(reader.handle, nullptr) << "the reader must stay open for its caller";
        DLWaveReaderClose(&reader);

        const std::vector<uint8_t> bytes = ReadWholeFile(output);
        // Stops here on a short file, since the checks below index into the header.
        ASSERT_GE(bytes.size(), 44u) << "the copy has no complete header";
        EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(&bytes[8], "WAVEfmt ", 8), 0);
        EXPECT_EQ(GetU32(bytes, 16), 16u);
        EXPECT_EQ(GetU16(bytes, 20), 1) << "the copy must be integer PCM";
        EXPECT_EQ(GetU32(bytes, 24), 22050u);
        EXPECT_EQ(GetU32(bytes, 28), 44100u);
        EXPECT_EQ(GetU16(bytes, 34), 16);
        EXPECT_EQ(GetU32(bytes, 40), row.frames * 2) << "the data size must be frames * channels * 2";
        EXPECT_EQ(GetU32(bytes, 4), 36 + row.frames * 2);
        ASSERT_EQ(bytes.size(), 44 + row.expected.size() * 2) << "the copy holds the wrong number of bytes";
        for (size_t i = 0; i < row.expected.size(); ++i) {
            // GetU16 yields an unsigned value, so the cast brings the sign back: 0x8000 becomes
            // -32768.
            EXPECT_EQ(static_cast<int16_t>(GetU16(bytes, 44 + 2 * i)), row.expected[i]) << "sample " << i << " converted wrongly";
        }
    }
}

TEST(WaveToPcm16, StereoTwentyFourBitFileHalvesItsSamples) {
    const uint32_t frames = 1001;
    // Each frame is 2 * 3 = 6 bytes in the source and 2 * 2 = 4 in the copy, so 6006 sample bytes
    // shrink to 4004.
    std::vector<uint8_t> samples(frames * 2 * 3);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 13);
    const std::string source = MediaTestPath("stereo24.wav");
    WriteWholeFile(source, BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 2, 96000, 24)}, {"data", samples}}));
    DLWaveReader reader;
    ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(source).c_str(), 0), 0);
    const std::string output = MediaTestPath("stereo16.wav");
    ASSERT_EQ(WavWriteFromStream(&reader, ToUtf16(output).c_str()), 0u);
    DLWaveReaderClose(&reader);
    const std::vector<uint8_t> bytes = ReadWholeFile(output);
    EXPECT_EQ(bytes.size(), 44u + 4u * frames) << "a 24-bit stereo source of N frames must give 44 + 4N bytes";
    EXPECT_EQ(GetU16(bytes, 22), 2);
    EXPECT_EQ(GetU16(bytes, 32), 4);
    // Frame 500 starts at source byte 3000; its right sample starts at 3003, and dropping the low
    // byte leaves 3004 as the copy's first byte. The pattern holds 140 there and 101 at the
    // matching left byte 3001, so swapped channels would show.
    EXPECT_EQ(bytes[44 + 4 * 500 + 2], samples[6 * 500 + 3 + 1]) << "the right channel of a frame was misplaced";
}

TEST(WaveToPcm16, UncreatableOutputFails) {
    const std::string source = MediaTestPath("plain8.wav");
    WriteWholeFile(source, BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 1, 8000, 8)}, {"data", {1, 2}}}));
    DLWaveReader reader;
    ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(source).c_str(), 0), 0);
    // The source opens normally, so only the absent folder can make this call fail.
    const std::u16string output = MediaTestPath16("no-such-folder/out.wav");
    EXPECT_EQ(WavWriteFromStream(&reader, output.c_str()), kWaveCopyFailed) << "an uncreatable output must fail";
    DLWaveReaderClose(&reader);
}
