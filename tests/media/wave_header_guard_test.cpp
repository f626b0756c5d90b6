// The wave header guard: scrambled headers are made plain again and scrambling twice restores a file,
// plain files and short files are handled, missing files fail, and the render file is found in the
// shared folder.
#include <gtest/gtest.h>

#include <vector>

#include "document/wave/wave_header_guard.h"
#include "media/media_test_files.h"

namespace {

// Builds a small plain wave, writes it to disk and runs the header guard's calls on it, comparing
// whole files byte for byte. The guard takes UTF-16 paths and changes the file in place, so later
// steps work on what earlier ones left. Its setter gives 1 for success and 0 for failure. The
// render file calls take no path and act on TEMP.fw in the shared folder, so that test removes the
// file before and after its work.
std::vector<uint8_t> SmallWave() {
    return BuildRiff("WAVE", {{"fmt ", FormatBytes(1, 1, 8000, 16)}, {"data", std::vector<uint8_t>(40, 3)}});
}

}  // namespace

TEST(WaveHeaderGuard, ScramblingTwiceRestoresTheFile) {
    const std::string path = MediaTestPath("guarded.wav");
    const std::vector<uint8_t> original = SmallWave();
    WriteWholeFile(path, original);
    const std::u16string path16 = ToUtf16(path);
    EXPECT_FALSE(DLWaveHeaderIsScrambled(path16.c_str())) << "a plain wave file was taken for scrambled";
    EXPECT_EQ(DLSetWaveHeaderScrambled(path16.c_str(), false), 1) << "making a plain file plain must succeed";
    EXPECT_EQ(ReadWholeFile(path), original) << "making a plain file plain changed it";

    EXPECT_EQ(DLSetWaveHeaderScrambled(path16.c_str(), true), 1);
    const std::vector<uint8_t> scrambled = ReadWholeFile(path);
    EXPECT_TRUE(DLWaveHeaderIsScrambled(path16.c_str())) << "a scrambled header still reads as RIFF";
    EXPECT_NE(scrambled, original);
    // This form of std::equal takes its length from scrambled alone, so it relies on the file
    // keeping its 84 bytes: 12 for the RIFF header, 24 for "fmt " and 8 + 40 for "data".
    EXPECT_TRUE(std::equal(scrambled.begin() + kWaveHeaderMaskBytes, scrambled.end(), original.begin() + kWaveHeaderMaskBytes))
        << "bytes past the header were changed";
    EXPECT_EQ(DLSetWaveHeaderScrambled(path16.c_str(), false), 1);
    EXPECT_EQ(ReadWholeFile(path), original) << "unscrambling did not give the original bytes back";
}

TEST(WaveHeaderGuard, FilesShorterThanTheMaskAndMissingFiles) {
    const std::string path = MediaTestPath("tiny.wav");
    const std::vector<uint8_t> tiny = {'R', 'I', 'F', 'F', 1, 2};
    WriteWholeFile(path, tiny);
    EXPECT_EQ(DLSetWaveHeaderScrambled(ToUtf16(path).c_str(), true), 1);
    EXPECT_EQ(ReadWholeFile(path).size(), tiny.size()) << "scrambling must not lengthen a short file";
    EXPECT_EQ(DLSetWaveHeaderScrambled(ToUtf16(path).c_str(), false), 1);
    EXPECT_EQ(ReadWholeFile(path), tiny);
    const std::u16string missing = MediaTestPath16("missing.wav");
    // True does not prove that the file exists; the setter's 0 below is what tells a missing file
    // from a scrambled one.
    EXPECT_TRUE(DLWaveHeaderIsScrambled(missing.c_str())) << "an unreadable file counts as scrambled";
    EXPECT_EQ(DLSetWaveHeaderScrambled(missing.c_str(), false), 0) << "a missing file cannot be made plain";
}

TEST(WaveHeaderGuard, RenderFileIsMadePlainInTheSharedFolder) {
    const std::string renderFile = SharedFolderFile("TEMP.fw");
    // A render file left by an earlier run would make the next call find something and break the
    // expected 0.
    std::remove(renderFile.c_str());
    EXPECT_EQ(DLRenderFileMakePlain(1), 0) << "a missing render file must give 0";
    const std::vector<uint8_t> original = SmallWave();
    WriteWholeFile(renderFile, original);
    ASSERT_EQ(DLSetWaveHeaderScrambled(ToUtf16(renderFile).c_str(), true), 1);
    EXPECT_EQ(DLRenderFileMakePlain(1), 1);
    EXPECT_EQ(ReadWholeFile(renderFile), original) << "the render file was not made plain";
    EXPECT_EQ(DLRenderFileRestoreHeader(1), 1);
    EXPECT_EQ(ReadWholeFile(renderFile), original) << "restoring must leave the file plain";
    std::remove(renderFile.c_str());
}
