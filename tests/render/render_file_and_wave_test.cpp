// Rendering to WAVE: the chunk plan, the size limit on both sides, the sample conversions, the render
// file's header, block writes (a same-length write never needs the tail file; a longer block moves the
// rest of the file), a failed export that keeps the user's old file, and a note of one harmonic
// rendered through the chunk tasks into a WAVE file that matches a directly computed sine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shown_messages.h"
#include "mixer_fixture.h"
#include "platform/key_state.h"
#include "platform/system_info.h"
#include "render/render_chunks.h"
#include "render/render_file.h"
#include "render/wave_block_writer.h"
#include "support/test_files.h"

namespace {

// Copies one code unit into one char with no encoding step, so it is right just for ASCII paths.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string SharedFile(const char16_t* name) {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, name);
    return Narrow(path);
}

// Reads the bytes as little-endian. The top byte is cast before its shift because, as a promoted
// int, a byte of 128 or more shifted by 24 would reach the sign bit. The offset is not checked, so
// callers assert the file's length first.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// Escape held, as the user cancels an export.
class EscapeHeld : public KeyStateSource {
public:
    bool IsLiveKeyHeld(int32_t keyCode) const override { return keyCode == 53; }
    // The map comes back empty although Escape counts as held, so a cancel has to be noticed
    // through IsLiveKeyHeld; code that polled this map would let the export run on.
    void GetKeyMap(uint8_t map[16]) const override { std::memset(map, 0, 16); }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }
};

}  // namespace

TEST(RenderChunkPlanning, ChunksFollowProcessorsOrTwoSecondPieces) {
    struct Row { const char* name; int32_t length; int32_t processors; int32_t count; int32_t chunk; };
    // 3 s is one and a half two-second pieces and makes two chunks. 60 s holds 30 pieces but stops
    // at the 8 processors, and 600 s holds 300 but stops at 248. The chunk length rounds down: 248
    // x 116129 = 28799992, so 8 samples of that render lie beyond 248 equal chunks.
    const Row kRows[] = {{"3 s on 8 processors: 2 x 1.5 s", 144000, 8, 2, 72000},
                         {"1 s: one chunk", 48000, 8, 1, 48000},
                         {"60 s on 8 processors: 8 x 7.5 s", 2880000, 8, 8, 360000},
                         {"600 s on 300 processors: at most 248", 28800000, 300, 248, 116129},
                         {"empty range: one chunk", 0, 8, 1, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // For the empty range 0 is also the expected chunk length, so that row proves the count of
        // 1 but not that the length was written.
        int32_t count = 0;
        int32_t chunk = 0;
        RenderChunkPlan(row.length, 48000, row.processors, &count, &chunk);
        EXPECT_EQ(count, row.count) << "wrong number of chunks";
        EXPECT_EQ(chunk, row.chunk) << "wrong chunk length";
    }
}

TEST(RenderSampleConversion, EachWidthRoundsAndClampsAsStored) {
    // Levels are on the 16-bit scale, with full scale at 32767. The pair at 40000 goes past both
    // ends, and the pair at 100.6 shows what happens to a fraction on either side of zero.
    const float samples[] = {0.0f, 32767.0f, -32768.0f, 40000.0f, -40000.0f, 100.6f, -100.6f};
    struct Row { const char* name; uint32_t bits; std::vector<uint8_t> bytes; };
    // The widths treat fractions differently. In 16 bits -100.6 is cut towards zero to -100 (9C
    // FF). In 24 bits full scale is 0x7FFFFF, so 100.6 becomes about 25754.4; keeping the top
    // bytes rounds down, which gives 25754 (9A 64 00) but -25755 (65 9B FF) for the negative
    // sample.
    const Row kRows[] = {
        {"8-bit offset by 128", 8, {128, 255, 0, 255, 0, 128, 128}},
        {"16-bit truncated and clamped", 16, {0, 0, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80, 100, 0, 0x9C, 0xFF}},
        {"24-bit top three bytes", 24, {0, 0, 0, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80,
                                        0x9A, 0x64, 0x00, 0x65, 0x9B, 0xFF}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // 0xAA occurs in none of the expected rows, so a byte the conversion leaves unwritten
        // shows up as a mismatch.
        std::vector<uint8_t> out(7 * row.bits / 8, 0xAA);
        ASSERT_TRUE(ConvertRenderSamples(samples, 7, row.bits, out.data()));
        EXPECT_EQ(out, row.bytes) << "samples were stored wrongly";
    }
    std::vector<uint8_t> floats(7 * 4);
    ASSERT_TRUE(ConvertRenderSamples(samples, 7, 32, floats.data()));
    float back[7];
    std::memcpy(back, floats.data(), sizeof back);
    EXPECT_FLOAT_EQ(back[1], 1.0f) << "full scale is not 1.0 in float samples";
    EXPECT_FLOAT_EQ(back[3], 40000.0f / 32767.0f) << "float samples must not be clamped";
    uint8_t untouched = 0x5A;
    EXPECT_FALSE(ConvertRenderSamples(samples, 1, 12, &untouched)) << "a 12-bit width was accepted";
    EXPECT_EQ(untouched, 0x5A) << "a refused width wrote something";
}

TEST(RenderSizeLimit, TwentyFourBitStereoEdge) {
    // A frame takes 6 bytes, so both sizes fit in 32 bits by themselves: 4294967232 and
    // 4294967238. With the 60 bytes that stand before the samples in a render file, the first ends
    // 4 bytes below 4 GiB and the second 2 bytes above it, so the limit has to count the header
    // too.
    EXPECT_TRUE(RenderSizeFits(715827872ull, 2, 24)) << "the largest 24-bit stereo render was refused";
    EXPECT_FALSE(RenderSizeFits(715827873ull, 2, 24)) << "a 24-bit stereo render past 4 GiB was accepted";
}

class RenderToWave : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        ClearShownMessages();
        savedProcessors = LogicalCPUCount;
        // A render file left by an earlier run would spoil the tests that expect none to exist.
        std::filesystem::remove(SharedFile(u"TEMP.fw"));
        dest = FreshTestFolder("render_to_wave") + "/out.wav";
    }
    void TearDown() override {
        // EscapeHeld lives on a test's stack, so its pointer must not stay installed after the
        // test.
        SetKeyStateSource(nullptr);
        LogicalCPUCount = savedProcessors;
        // The block write test puts a folder under this name, hence remove_all; one left behind
        // would make later length-changing writes fail.
        std::filesystem::remove_all(SharedFile(u"DL.tw"));
        MixerFixture::TearDown();
    }
    int32_t savedProcessors = 1;
    std::string dest;
};

TEST_F(RenderToWave, TooLargeRenderIsRefusedWithItsMessage) {
    SetLength(1.0f);
    // The track is 1 s long, so the refusal has to come from the requested range. Its end is one
    // frame past the limit, about 14913 s; a float there steps by 1/1024 s, some 47 samples, and
    // could not express that single frame.
    EXPECT_EQ(DLRenderTrackToWav(nullptr, nullptr, 0, true, 48000, 2, 24, 0, 0.0, 715827873.0 / 48000.0), 0)
        << "a render past the wave size limit was started";
    ASSERT_EQ(ShownMessageCount(), 1u) << "the size limit must be told to the user";
    EXPECT_NE(LastShownMessage().find(u"a WAV file cannot be created"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(SharedFile(u"TEMP.fw"))) << "a refused render left a render file";
}

TEST_F(RenderToWave, RenderFileHeaderHoldsFormatAndSizes) {
    SetLength(0.25f);
    // Without a path the result stays in the shared folder as TEMP.fw, where it can be read back.
    // 0.25 s at 44100 Hz is exactly 11025 frames, so no rounding enters the sizes below.
    ASSERT_EQ(FepRenderToWaveFile(nullptr, 44100, 2, 16, 0, nullptr), 1) << "a silent render failed";
    const std::vector<uint8_t> bytes = FileBytes(SharedFile(u"TEMP.fw"));
    const uint32_t frames = 11025;
    // The 60 bytes are 12 for RIFF and WAVE, 28 for the format chunk, 12 for the fact chunk and 8
    // for the data chunk's head. This has to be an assertion, since the checks below index
    // straight into the bytes.
    ASSERT_EQ(bytes.size(), 60u + frames * 4) << "the render file has the wrong length";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8) << "wrong RIFF size";
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32At(bytes, 16), 20u) << "the format chunk must hold the 20-byte record";
    EXPECT_EQ(bytes[20] | bytes[21] << 8, 1) << "16-bit samples are PCM";
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 2) << "wrong channel count";
    EXPECT_EQ(U32At(bytes, 24), 44100u) << "wrong rate";
    EXPECT_EQ(bytes[32] | bytes[33] << 8, 4) << "wrong block align";
    EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 44), "fact");
    EXPECT_EQ(U32At(bytes, 48), frames) << "the fact chunk does not count the frames";
    EXPECT_EQ(std::string(bytes.begin() + 52, bytes.begin() + 56), "data");
    EXPECT_EQ(U32At(bytes, 56), frames * 4) << "wrong data size";
    EXPECT_EQ(OutputFormat.sampleRate, 44100u) << "the render did not set the output format";
}

TEST_F(RenderToWave, SameLengthWriteNeedsNoTailFileButALongerBlockMovesTheRest) {
    // A folder named like the tail file makes any attempt to create it fail.
    SetLength(1.0f);
    OutputFormat.channels = 1;
    ASSERT_EQ(FepRenderToWaveFile(nullptr, 100, 1, 16, 0, nullptr), 1);  // 100 silent frames
    const std::string path = FreshTestFolder("block_write") + "/ramp.wav";
    std::filesystem::copy_file(SharedFile(u"TEMP.fw"), path);
    std::filesystem::create_directory(SharedFile(u"DL.tw"));
    const std::vector<float> block = {1000.0f, 2000.0f, 3000.0f};
    // The block holds frames 10 up to 13, and the fourth argument is how many old frames it
    // replaces. Three for three leaves the rest where it is; three for two, as in the next call,
    // must shift everything behind it.
    EXPECT_EQ(DLWriteRenderBlock(block.data(), 10, 13, 3, kWriteToRenderFile, nullptr, 0), 1)
        << "a same-length write into the render file failed (it must not need the tail file)";
    EXPECT_EQ(DLWriteRenderBlock(block.data(), 10, 13, 2, kWriteToRenderFile, nullptr, 0), 0)
        << "a length-changing write succeeded without its tail file";
    // The folder has to go before the longer write below, which needs that name for its own tail
    // file.
    std::filesystem::remove_all(SharedFile(u"DL.tw"));

    // A given file of frames 0, 1, 2 ... ; three frames replace two at frame 4.
    std::vector<float> ramp(100);
    for (int32_t i = 0; i < 100; ++i) ramp[i] = static_cast<float>(i);
    const std::u16string widePath = Wide(path);
    ASSERT_EQ(DLWriteRenderBlock(ramp.data(), 0, 100, 100, 0, widePath.c_str(), 0), 1);
    // Old frames 4 and 5 give way to three new ones, so old frame 6 lands at 7 and the last, 99,
    // at 100. The file grows from 260 to 262 bytes.
    ASSERT_EQ(DLWriteRenderBlock(block.data(), 4, 7, 2, 0, widePath.c_str(), 0), 1) << "a longer block was refused";
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 60u + 101 * 2) << "the file did not grow by one frame";
    EXPECT_EQ(U32At(bytes, 56), 202u) << "the data size does not follow the longer block";
    EXPECT_EQ(U32At(bytes, 48), 101u) << "the frame count does not follow the longer block";
    EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
    std::vector<int16_t> samples(101);
    std::memcpy(samples.data(), bytes.data() + 60, 202);
    const std::vector<int16_t> head = {0, 1, 2, 3, 1000, 2000, 3000, 6, 7};
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 9), head) << "the block or the moved rest is wrong";
    EXPECT_EQ(samples[100], 99) << "the last frame was not moved along";
    EXPECT_FALSE(std::filesystem::exists(SharedFile(u"DL.tw"))) << "the tail file was left behind";
}

TEST_F(RenderToWave, FailedExportKeepsTheOldFile) {
    SetLength(1.0f);
    AddSteadyNote(0.1f, 50, 440.0f, 8000.0f);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteRawFile(dest, old);
    const std::u16string path = Wide(dest);
    EXPECT_EQ(FepRenderToWaveFile(path.c_str(), 48000, 2, 12, 0, nullptr), 0) << "a 12-bit export was accepted";
    EXPECT_EQ(FileBytes(dest), old) << "a refused export destroyed the old file";

    // Unlike the 12-bit case, this export has valid settings, so the cancel alone must stop it and
    // clean up.
    EscapeHeld escape;
    SetKeyStateSource(&escape);
    EXPECT_EQ(FepRenderToWaveFile(path.c_str(), 48000, 2, 16, 0, nullptr), 0) << "a cancelled export succeeded";
    SetKeyStateSource(nullptr);
    EXPECT_EQ(FileBytes(dest), old) << "a cancelled export destroyed the old file";
    EXPECT_FALSE(std::filesystem::exists(SharedFile(u"TEMP.fw"))) << "a cancelled export left its render file";
}

TEST_F(RenderToWave, OneHarmonicNoteMatchesADirectSine) {
    // 4 s on 8 processors make two chunks of 2 s; the note crosses their seam.
    LogicalCPUCount = 8;
    SetLength(4.0f);
    const float freq = 440.0f;
    const float amp = 10000.0f;
    // Its 100 frames of 10 ms run from 1.5 s to 2.5 s, with the seam at 2 s in the middle.
    AddSteadyNote(1.5f, 100, freq, amp);
    WriteRawFile(dest, {'o', 'l', 'd'});
    const std::u16string path = Wide(dest);
    // Float output avoids rounding to 16-bit steps, which would blur the comparison below.
    ASSERT_EQ(FepRenderToWaveFile(path.c_str(), 48000, 2, 32, 0, nullptr), 1) << "the export failed";
    EXPECT_FALSE(std::filesystem::exists(SharedFile(u"TEMP.fw"))) << "the render file was not moved";

    const std::vector<uint8_t> bytes = FileBytes(dest);
    ASSERT_EQ(bytes.size(), 60u + 192000u * 8) << "the WAVE file does not hold the track's 4 s";
    std::vector<float> samples(192000 * 2);
    std::memcpy(samples.data(), bytes.data() + 60, samples.size() * 4);
    const int32_t noteStart = static_cast<int32_t>(1.5 * 48000 + 0.5);
    double worst = 0.0;
    // Leaves out the note's first 240 samples and its last 10 ms frame, so its edges are not
    // judged. The range still spans sample 96000, the seam, where a jump in phase would show as a
    // large error.
    for (int32_t n = noteStart + 240; n < noteStart + 99 * 480; ++n) {
        const double expected = amp * std::sin(kTwoPi * freq * (n - noteStart) / 48000.0) / 32767.0;
        worst = std::max(worst, std::fabs(samples[2 * n] - expected));
        worst = std::max(worst, std::fabs(samples[2 * n + 1] - expected));
    }
    // The tolerance is 5 units on the 16-bit scale: 5e-4 x 10000.
    EXPECT_LT(worst, 5e-4 * amp / 32767.0) << "the rendered note strays from its sine by " << worst;
    float outside = 0.0f;
    // The silence must be exact, but it is checked in the left channel only, and up to 10 ms
    // before the note.
    for (int32_t n = 0; n < noteStart - 480; ++n) outside = std::max(outside, std::fabs(samples[2 * n]));
    EXPECT_EQ(outside, 0.0f) << "sound before the note";
}
