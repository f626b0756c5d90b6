// Damaged wave headers (tests/media/data/wave_*): channel counts and widths are unsigned and their sizes
// 64-bit, so a header of 65534 channels or 46368 bits is cut to the bytes present instead of claiming
// gigabytes; the 16-bit copy refuses formats no source has and widths it has no conversion for before
// it makes anything, and sizes what it makes from the sample bytes present.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "document/wave/wave_reader.h"
#include "media/media_test_files.h"
#include "document/wave/wave_to_pcm16.h"

namespace {

std::string Fixture(const char* name) { return std::string(KORVO_TEST_DATA_DIR) + "/" + name; }

}  // namespace

TEST(DamagedWaveHeaders, TheCopyRefusesImpossibleFormatsBeforeMakingAnything) {
    const std::string sixteenBit = MediaTestPath("sixteen.wav");
    WriteWholeFile(sixteenBit, BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 1, 22050, 16)}, {"data", {1, 0, 2, 0}}}));
    struct Row { const char* what; std::string path; uint32_t presentBytes; };
    const Row kRows[] = {
        {"65534 channels of 24 bits", Fixture("wave_65534_channels_24bit.wav"), 96},
        {"46368 bits a sample", Fixture("wave_46368_bits.wav"), 120},
        {"no channels", Fixture("wave_no_channels.wav"), 96},
        {"a width without a conversion (16 bits)", sixteenBit, 4},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        DLWaveReader reader;
        ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(row.path).c_str(), 0), 0) << "the header could not be read";
        EXPECT_LE(reader.dataSize, row.presentBytes) << "the reader claims more sample bytes than the file holds";
        const std::string output = MediaTestPath("refused16.wav");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WavWriteFromStream(&reader, ToUtf16(output).c_str()), kWaveCopyFailed)
            << "an impossible format was copied";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 0.5) << "refusing a tiny damaged wave file took " << seconds << " s";
        EXPECT_FALSE(FileIsThere(output)) << "a refused copy left a file behind";
        DLWaveReaderClose(&reader);
    }
}

TEST(DamagedWaveHeaders, ACountPastTheEndCopiesOnlyTheWholeFramesPresent) {
    // A "fact" chunk claims 2^31 - 1 frames of 24-bit stereo; 10 whole frames and half of one are there.
    DLWaveReader reader;
    ASSERT_EQ(DLWaveReaderOpen(&reader, ToUtf16(Fixture("wave_fact_count_past_end.wav")).c_str(), 0), 0);
    EXPECT_EQ(reader.sampleCount, 10u) << "the frame count was not cut to the whole frames present";
    EXPECT_EQ(reader.dataSize, 60u) << "the data size was not cut to the whole frames present";
    const std::string output = MediaTestPath("cut16.wav");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(WavWriteFromStream(&reader, ToUtf16(output).c_str()), 0u) << "the frames present were not copied";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 0.5) << "copying 10 frames took " << seconds << " s";
    DLWaveReaderClose(&reader);
    const std::vector<uint8_t> bytes = ReadWholeFile(output);
    EXPECT_EQ(bytes.size(), 44u + 10u * 4u) << "the copy is not sized from the frames present";
    EXPECT_EQ(GetU32(bytes, 40), 40u) << "the copy's data size is not the frames present";
}
