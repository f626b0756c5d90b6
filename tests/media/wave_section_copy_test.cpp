// Copying a time section of a temporary wave into a new wave file: the data sizes of one second of a
// 48 kHz mono and stereo track, the copied bytes, the header's channel fields, and sections that
// reach past the samples or end before they start, and sections late in a long track.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "media/media_test_files.h"
#include "media/wave_section_copy.h"

namespace {

// Cuts frame ranges out of wave files made here and compares the output's header and sample bytes
// with the source. The copy takes a start frame and an end frame that is not itself included,
// along with the format and channel count, and writes a 44-byte header followed by the samples.
// Patterned bytes let a section be traced back to its place in the source. The last test does the
// same far into a very long file, where the position arithmetic needs more than 32 bits.
WaveFormat Pcm16(uint16_t channels, uint32_t rate) {
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.sampleRate = rate;
    format.blockAlign = static_cast<uint16_t>(channels * 2);
    format.avgBytesPerSecond = rate * format.blockAlign;
    format.bitsPerSample = 16;
    return format;
}

std::vector<uint8_t> BytePattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    // The product alone repeats every 256 bytes; mixing in i >> 9 changes the pattern every 512
    // bytes. Bytes 0 and 256 are both 0, but byte 512 is 1, so a copy from a wrong block does not
    // pass as the right one.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    return bytes;
}

}  // namespace

TEST(WaveSectionCopy, OneSecondOfA48kTrackHasTheExpectedBytes) {
    struct Row { const char* name; uint16_t channels; uint32_t dataBytes; };
    const Row kRows[] = {{"mono", 1, 96000}, {"stereo", 2, 192000}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Three seconds of 16-bit samples, so the section from frame 48000 to 96000 is the middle
        // second and has other samples on both sides.
        const std::vector<uint8_t> samples = BytePattern(3u * 48000u * 2u * row.channels);
        const std::string source = MediaTestPath("0000.fw");
        WriteWholeFile(source, BuildRiff("WAVE", {{"fmt ", FormatBytes(1, row.channels, 48000, 16)}, {"data", samples}}));
        const std::string output = MediaTestPath("DL.wav");
        ASSERT_EQ(WaveSectionCopy(ToUtf16(source).c_str(), ToUtf16(output).c_str(), Pcm16(row.channels, 48000),
                                  row.channels, 48000, 96000), 1) << "the section was not written";
        const std::vector<uint8_t> bytes = ReadWholeFile(output);
        ASSERT_EQ(bytes.size(), 44u + row.dataBytes) << "the section has the wrong size";
        EXPECT_EQ(GetU32(bytes, 40), row.dataBytes);
        EXPECT_EQ(GetU32(bytes, 4), row.dataBytes + 36);
        EXPECT_EQ(GetU16(bytes, 22), row.channels);
        EXPECT_EQ(GetU16(bytes, 32), 2 * row.channels) << "the block align does not match the channels";
        EXPECT_EQ(GetU32(bytes, 28), 48000u * 2u * row.channels);
        // Byte position of frame 48000 in the source samples: 96000 for mono, 192000 for stereo.
        const size_t start = 48000u * 2u * row.channels;
        EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), samples.begin() + start))
            << "the section's samples are not the source's";
    }
}

TEST(WaveSectionCopy, SectionsOutsideTheSamplesAreCut) {
    const std::vector<uint8_t> samples = BytePattern(1000 * 2);
    const std::string source = MediaTestPath("short.fw");
    WriteWholeFile(source, BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 1, 8000, 16)}, {"data", samples}}));
    struct Row { const char* name; uint32_t start; uint32_t end; uint32_t dataBytes; };
    // Frames are 2 bytes here. An end of 5000 is held at the 1000 frames present, leaving 100
    // frames or 200 bytes. An end before the start is not an error: the call still gives 1 and
    // writes a bare 44-byte header.
    const Row kRows[] = {{"end past the samples", 900, 5000, 200}, {"end before start", 600, 300, 0}, {"whole", 0, 1000, 2000}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string output = MediaTestPath("cut.wav");
        ASSERT_EQ(WaveSectionCopy(ToUtf16(source).c_str(), ToUtf16(output).c_str(), Pcm16(1, 8000), 1, row.start, row.end), 1);
        const std::vector<uint8_t> bytes = ReadWholeFile(output);
        EXPECT_EQ(GetU32(bytes, 40), row.dataBytes) << "the header's data size is wrong";
        EXPECT_EQ(bytes.size(), 44u + row.dataBytes) << "the file holds other bytes than its header says";
    }
    EXPECT_EQ(WaveSectionCopy(MediaTestPath16("absent.fw").c_str(), MediaTestPath16("x.wav").c_str(), Pcm16(1, 8000), 1, 0, 10), 0)
        << "a missing source must fail";
}

TEST(WaveSectionCopy, SectionsLateInALongTrackComeFromTheirOwnBytes) {
    // A 24-bit stereo wave of 100,000,000 frames (over half an hour at 48 kHz): frame * channels *
    // bits passes 32 bits from frame 89,478,486 on. The file is sparse apart from a marker at the
    // section's first byte.
    const uint32_t frames = 100000000;
    const uint32_t dataBytes = frames * 6u;
    // The header is written by hand and the file then stretched, so the 600,000,000 sample bytes
    // never have to be held in memory.
    std::vector<uint8_t> header;
    AppendText(&header, "RIFF");
    AppendU32(&header, 36 + dataBytes);
    AppendText(&header, "WAVEfmt ");
    AppendU32(&header, 16);
    const std::vector<uint8_t> format = FormatBytes(1, 2, 48000, 24);
    header.insert(header.end(), format.begin(), format.end());
    AppendText(&header, "data");
    AppendU32(&header, dataBytes);
    const std::string source = MediaTestPath("long.fw");
    WriteWholeFile(source, header);
    // The added bytes read as zero, so a section taken from a wrong place would not match the
    // marker.
    std::filesystem::resize_file(source, header.size() + dataBytes);
    // 95,000,000 * 2 * 24 is 4,560,000,000 bits. Cut to 32 bits that becomes 265,032,704, or byte
    // 33,129,088 instead of the right 570,000,000.
    const uint32_t startFrame = 95000000;
    // 600 bytes are the 100 frames of 6 bytes that the section asks for.
    const std::vector<uint8_t> marker = BytePattern(600);
    {
        // Opening for both reading and writing keeps the existing contents, where writing alone
        // would empty the file. The enclosing block closes the stream, so the marker is on disk
        // before the copy starts.
        std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(header.size()) + static_cast<std::streamoff>(startFrame) * 6);
        file.write(reinterpret_cast<const char*>(marker.data()), static_cast<std::streamsize>(marker.size()));
    }
    WaveFormat wave{};
    wave.formatTag = kWaveFormatPcm;
    wave.channels = 2;
    wave.sampleRate = 48000;
    wave.blockAlign = 6;
    wave.avgBytesPerSecond = 288000;
    wave.bitsPerSample = 24;
    const std::string output = MediaTestPath("late.wav");
    ASSERT_EQ(WaveSectionCopy(ToUtf16(source).c_str(), ToUtf16(output).c_str(), wave, 2, startFrame,
                              startFrame + 100), 1) << "a late section was not written";
    const std::vector<uint8_t> bytes = ReadWholeFile(output);
    // Removed ahead of the checks, because a failing ASSERT leaves the test at once and would keep
    // the huge file.
    std::filesystem::remove(source);
    ASSERT_EQ(bytes.size(), 44u + 600u) << "a late section has the wrong size";
    EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), marker.begin()))
        << "a section half an hour into a track was copied from the wrong place";
}
