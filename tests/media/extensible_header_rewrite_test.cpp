// The rewrite of an extensible wave file into the plain 46-byte PCM header: crafted sources with extra
// chunks, bytes after the data and each refused header, checked byte for byte against the expected file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/media_test_files.h"
#include "media/wav_extensible_to_pcm.h"

namespace {

// The 40-byte "fmt " payload of an extensible header for 16-bit stereo 44100 Hz with the given
// extension size and sub-format's first u32 (1 for PCM, 3 for float).
std::vector<uint8_t> ExtensibleFormat(uint16_t extensionSize, uint32_t subFormat) {
    // The fields come to 40 bytes: 16 for the basic format, 2 for the extension size, then 22 for
    // valid bits, channel mask and the 16-byte sub-format. The 176400 bytes per second are 44100
    // frames of 4 bytes.
    std::vector<uint8_t> bytes;
    AppendU16(&bytes, 0xFFFE);
    AppendU16(&bytes, 2);
    AppendU32(&bytes, 44100);
    AppendU32(&bytes, 176400);
    AppendU16(&bytes, 4);
    AppendU16(&bytes, 16);
    // Changes the stated size alone; the 22 bytes that follow are written in any case. A row that
    // passes 0 therefore tests the check of this field and not a short chunk.
    AppendU16(&bytes, extensionSize);
    AppendU16(&bytes, 16);
    AppendU32(&bytes, 3);
    AppendU32(&bytes, subFormat);
    // The remaining 12 bytes of the sub-format GUID, the same for PCM and float; the u32 before
    // them tells the two apart.
    for (uint32_t part : {0x00100000u, 0xAA000080u, 0x719B3800u}) AppendU32(&bytes, part);
    return bytes;
}

std::vector<uint8_t> Samples(size_t count) {
    std::vector<uint8_t> bytes;
    // Neighbouring bytes differ by 7 modulo 256 (3, 10, 17, and 255 is followed by 6), so a copy
    // that is shifted, or that drops or repeats a byte, does not match.
    for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
    return bytes;
}

}  // namespace

// Builds the expected file by hand instead of with BuildRiff, so the rewrite is checked against an
// independent layout. The chunks before the data disappear, while the bytes after it must survive
// unchanged.
TEST(ExtensibleHeaderRewrite, ExtraChunksAreLeftOutAndEverythingFromTheDataSizeOnIsKept) {
    PrepareMediaFolders();
    struct Row { const char* name; std::vector<FixtureChunk> chunks; std::vector<uint8_t> afterData; };
    const std::vector<uint8_t> samples = Samples(400);
    // A complete small chunk: a four-character id, the length 4 in little-endian order, and four
    // bytes of content.
    const std::vector<uint8_t> trailer = {'i', 'd', '3', ' ', 4, 0, 0, 0, 1, 2, 3, 4};
    const Row kRows[] = {
        {"plain", {{"fmt ", ExtensibleFormat(22, 1)}, {"data", samples}}, {}},
        {"JUNK before fmt, LIST before data",
         {{"JUNK", std::vector<uint8_t>(28, 0)}, {"fmt ", ExtensibleFormat(22, 1)},
          {"LIST", std::vector<uint8_t>(10, 'x')}, {"data", samples}},
         {}},
        {"a chunk after the data", {{"fmt ", ExtensibleFormat(22, 1)}, {"data", samples}}, trailer},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string source = MediaTestPath("crafted.wav.extensible");
        const std::string target = MediaTestPath("crafted.wav");
        std::vector<uint8_t> bytes = BuildRiff("WAVE", row.chunks);
        // Added after BuildRiff has done its work, so the builder never sees these bytes. The
        // rewrite must still carry them over and count them in the new RIFF size.
        bytes.insert(bytes.end(), row.afterData.begin(), row.afterData.end());
        WriteWholeFile(source, bytes);

        ASSERT_EQ(WavExtensibleToPcm(ToUtf16(source).c_str(), ToUtf16(target).c_str()), 0) << "a good file was refused";
        std::vector<uint8_t> expected;
        AppendText(&expected, "RIFF");
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 26 for the "fmt " chunk and
        // 8 for the data chunk's header make 38. With 400 sample bytes and the 12-byte trailer it
        // is 450, in a file of 458 bytes.
        AppendU32(&expected, static_cast<uint32_t>(38 + samples.size() + row.afterData.size()));
        AppendText(&expected, "WAVEfmt ");
        AppendU32(&expected, 18);
        for (uint16_t value : {1, 2}) AppendU16(&expected, static_cast<uint16_t>(value));
        AppendU32(&expected, 44100);
        AppendU32(&expected, 176400);
        // Frame size 4, sample width 16, and an extension size of 0, the field that makes this
        // payload 18 bytes instead of 16.
        for (uint16_t value : {4, 16, 0}) AppendU16(&expected, static_cast<uint16_t>(value));
        AppendText(&expected, "data");
        AppendU32(&expected, static_cast<uint32_t>(samples.size()));
        expected.insert(expected.end(), samples.begin(), samples.end());
        expected.insert(expected.end(), row.afterData.begin(), row.afterData.end());
        const std::vector<uint8_t> written = ReadWholeFile(target);
        EXPECT_EQ(written.size(), 46u + samples.size() + row.afterData.size())
            << "the plain file is not 46 bytes longer than what follows its data chunk";
        EXPECT_EQ(written, expected) << "the plain file's bytes are wrong";
        EXPECT_FALSE(FileIsThere(source)) << "the extensible file was not deleted after a good rewrite";
    }
}

// Each row spoils one part of an otherwise good file, so its code can be traced to that part. A
// missing "fmt " or data chunk shares the code of a missing WAVE, and an empty file shares that of
// a missing RIFF.
TEST(ExtensibleHeaderRewrite, RefusedHeadersGiveTheirCodesAndKeepTheSource) {
    PrepareMediaFolders();
    const std::vector<uint8_t> samples = Samples(64);
    std::vector<uint8_t> notRiff = BuildRiff("WAVE", {{"fmt ", ExtensibleFormat(22, 1)}, {"data", samples}});
    // Turns the first four bytes into RIFX and leaves the rest of the file good, so the refusal
    // can rest on the id alone.
    notRiff[0] = 'R';
    notRiff[1] = 'I';
    notRiff[2] = 'F';
    notRiff[3] = 'X';
    struct Row { const char* name; std::vector<uint8_t> bytes; int32_t code; };
    const Row kRows[] = {
        {"no RIFF", notRiff, kExtensibleNoRiff},
        {"no WAVE", BuildRiff("AVI ", {{"fmt ", ExtensibleFormat(22, 1)}, {"data", samples}}), kExtensibleNoWave},
        {"extension size 0", BuildRiff("WAVE", {{"fmt ", ExtensibleFormat(0, 1)}, {"data", samples}}),
         kExtensibleBadExtension},
        {"float sub-format", BuildRiff("WAVE", {{"fmt ", ExtensibleFormat(22, 3)}, {"data", samples}}),
         kExtensibleNotPcm},
        {"no fmt chunk", BuildRiff("WAVE", {{"data", samples}}), kExtensibleNoWave},
        {"no data chunk", BuildRiff("WAVE", {{"fmt ", ExtensibleFormat(22, 1)}, {"LIST", samples}}), kExtensibleNoWave},
        {"empty file", {}, kExtensibleNoRiff},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string source = MediaTestPath("refused.wav.extensible");
        const std::string target = MediaTestPath("refused.wav");
        WriteWholeFile(source, row.bytes);
        EXPECT_EQ(WavExtensibleToPcm(ToUtf16(source).c_str(), ToUtf16(target).c_str()), row.code)
            << "the refused header gave the wrong code";
        // The source is deleted after a good rewrite, so a refusal has to leave it in place, byte
        // for byte, or the user's sound would be lost.
        EXPECT_EQ(ReadWholeFile(source), row.bytes) << "the extensible file did not stay as it was";
        // The target name is the same for each row, so a file left by one refusal would also make
        // the rows after it fail.
        EXPECT_FALSE(FileIsThere(target)) << "a half-written plain file was left behind";
    }
    // A source that does not exist gives the same code as an empty one, and no target may appear
    // for it either.
    EXPECT_EQ(WavExtensibleToPcm(MediaTestPath16("absent.extensible").c_str(), MediaTestPath16("absent.wav").c_str()),
              kExtensibleNoRiff)
        << "a missing extensible file was not a failure";
    EXPECT_FALSE(FileIsThere(MediaTestPath("absent.wav")));
}
