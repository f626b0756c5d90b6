// The wave writer's header: the exact 60 bytes for PCM, the padded "fmt " chunk of other tags, and
// files that the reader opens again, empty or after samples were appended and the sizes patched as the
// recorder and the renderer do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "document/wave/wave_reader.h"
#include "media/media_test_files.h"
#include "document/wave/wave_writer.h"

namespace {

// Creates wave files with the writer, checks the header bytes and opens the results with the
// reader. The writer is initialised, opened with a format and closed, which leaves a header with
// zero sample counts. Samples are added later by opening the file again, appending them and
// overwriting the size fields at fixed offsets. The tests pin those offsets for PCM and show how a
// format extension moves what follows it.
WaveFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    // Zeroing matters because the format's raw 20 bytes are compared with the file, so an unset
    // extension size would make the comparison unreliable.
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.sampleRate = rate;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSecond = rate * format.blockAlign;
    format.bitsPerSample = bits;
    return format;
}

}  // namespace

TEST(WaveWriterHeader, PcmHeaderIsSixtyExactBytes) {
    const std::string path = MediaTestPath("header.wav");
    const WaveFormat format = PcmFormat(2, 44100, 16);
    DLWaveWriter writer;
    DLWaveWriterInit(&writer);
    ASSERT_EQ(DLWaveWriterOpen(&writer, ToUtf16(path).c_str(), &format, kWaveWriterModeHeader), 0)
        << "the writer could not create the file";
    EXPECT_EQ(DLWaveWriterClose(&writer), 0u);
    EXPECT_EQ(DLWaveWriterClose(&writer), kWaveWriterNotOpen) << "a closed writer must say it has no file";

    std::vector<uint8_t> expected;
    AppendText(&expected, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 60 - 8 = 52. The 60 are 12 for RIFF, 8 + 20
    // for "fmt ", 12 for "fact" and 8 for "data".
    AppendU32(&expected, 52);
    AppendText(&expected, "WAVEfmt ");
    AppendU32(&expected, 20);
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&format);
    expected.insert(expected.end(), record, record + 20);
    AppendText(&expected, "fact");
    AppendU32(&expected, 4);
    AppendU32(&expected, 0);
    AppendText(&expected, "data");
    AppendU32(&expected, 0);
    EXPECT_EQ(ReadWholeFile(path), expected) << "the PCM header differs from the 60 expected bytes";

    DLWaveReader reader;
    ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(path).c_str(), 0), 0) << "the reader refused a written header";
    EXPECT_EQ(reader.dataOffset, 60u);
    EXPECT_EQ(reader.dataSize, 0u) << "a new wave file must hold no samples";
    EXPECT_EQ(reader.sampleCount, 0u);
    // 12 + 28 bytes come before the fact chunk and its number sits 8 further on, at 48. The data
    // chunk starts at 52, with its size field at 56. The patching test below relies on both
    // offsets.
    EXPECT_EQ(reader.factValueOffset, 48u);
    EXPECT_EQ(reader.dataSizeFieldOffset, 56u);
    DLWaveReaderClose(&reader);
}

TEST(WaveWriterHeader, OtherTagsCarryTheirExtensionWithAPadByte) {
    // The writer receives only a pointer to the format, so the extension has to lie directly
    // behind it in memory; a byte array needs no alignment gap after the 20-byte record.
    struct FormatWithExtension {
        WaveFormat format;
        uint8_t extension[3];
    } source{};
    source.format = PcmFormat(1, 8000, 8);
    source.format.formatTag = 0x11;
    source.format.extensionSize = 3;
    source.extension[0] = 7;
    source.extension[1] = 8;
    source.extension[2] = 9;
    const std::string path = MediaTestPath("adpcm.wav");
    DLWaveWriter writer;
    DLWaveWriterInit(&writer);
    ASSERT_EQ(DLWaveWriterOpen(&writer, ToUtf16(path).c_str(), &source.format, kWaveWriterModeHeader), 0);
    DLWaveWriterClose(&writer);
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 64u) << "23 format bytes and a pad byte should make a 64-byte header";
    // The size is 20 + 3 and leaves out the pad byte. Format bytes start at offset 20, so the
    // extension fills 40 to 42, the pad is 43 and the next chunk starts at 44.
    EXPECT_EQ(GetU32(bytes, 16), 23u) << "the fmt chunk size must count the extension";
    EXPECT_EQ(bytes[42], 9) << "the last extension byte is missing";
    EXPECT_EQ(bytes[43], 0) << "the odd fmt chunk needs a zero pad byte";
    EXPECT_EQ(std::memcmp(&bytes[44], "fact", 4), 0) << "the fact chunk must follow the pad byte";
    EXPECT_EQ(GetU32(bytes, 4), 56u) << "the RIFF size must be the file length less 8";
}

TEST(WaveWriterHeader, AppendedSamplesReadBackAfterPatching) {
    const std::string path = MediaTestPath("filled.wav");
    const WaveFormat format = PcmFormat(1, 48000, 16);
    DLWaveWriter writer;
    DLWaveWriterInit(&writer);
    ASSERT_EQ(DLWaveWriterOpen(&writer, ToUtf16(path).c_str(), &format, kWaveWriterModeHeader), 0);
    DLWaveWriterClose(&writer);

    // What the recorder and renderer do after making the header: append, then patch the sizes.
    HMMIO file = mmioOpen(ToUtf16(path).c_str(), nullptr, MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(mmioSeek(file, 0, SEEK_END), 60);
    std::vector<int16_t> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 31);
    ASSERT_EQ(mmioWrite(file, samples.data(), 2000), 2000);
    // Offset and value pairs: 2000 data bytes, 1000 frames for the fact chunk, and a RIFF size of
    // 60 + 2000 - 8 = 2052. Leaving the fact number at 0 would make the reader report no samples,
    // whatever the data size says.
    const uint32_t patches[][2] = {{56, 2000}, {48, 1000}, {4, 2052}};
    for (const auto& patch : patches) {
        ASSERT_EQ(mmioSeek(file, patch[0], SEEK_SET), patch[0]);
        ASSERT_EQ(mmioWrite(file, &patch[1], 4), 4);
    }
    // Closed before the reader opens the same path, so that it sees the patched sizes.
    mmioClose(file);

    DLWaveReader reader;
    ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(path).c_str(), 0), 0);
    EXPECT_EQ(reader.sampleCount, 1000u) << "the patched fact count was not read";
    EXPECT_EQ(reader.dataSize, 2000u);
    std::vector<int16_t> back(1000);
    // 200 bytes are 100 mono samples, so the read starts at file offset 60 + 200 = 260 and the
    // remaining 900 samples take 1800 bytes.
    ASSERT_EQ(mmioSeek(reader.handle, reader.dataOffset + 200, SEEK_SET), 260);
    ASSERT_EQ(mmioRead(reader.handle, back.data(), 1800), 1800);
    EXPECT_EQ(std::memcmp(back.data(), samples.data() + 100, 1800), 0) << "samples read at an offset are wrong";
    DLWaveReaderClose(&reader);
}
