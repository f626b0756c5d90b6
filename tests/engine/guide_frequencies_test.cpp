// Loading the guide frequencies of a fep from a "time,frequency" file: each line covers the frames
// since the previous line, a line of 0 Hz leaves its stretch without a guide (0, never stale memory),
// frames past 65535 keep their own values, a file without a positive line loads nothing, and frames past
// the analysed audio (the track's frames, or the source being fepped) are ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <chrono>

#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/guide_frequencies.h"
#include "platform/system_string.h"

namespace {

// The current track with a time step of 1/64 s and 100,000 analysed frames, put back when the test ends.
class GuideTrack : public ::testing::Test {
protected:
    void SetUp() override {
        DLNumTracks = 1;
        DLCurrentTrack = 0;
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].timeStep = 1.0 / 64.0;
        DLTracks[0].frameCount = 100000;
        FeppingSourceDuration = 0.0f;
    }
    void TearDown() override {
        DLLoadGuideFrequencies(nullptr);
        DLTracks[0].flags = 0;
        DLTracks[0].timeStep = 0.0;
        DLTracks[0].frameCount = 0;
        FeppingSourceDuration = 0.0f;
        DLNumTracks = 0;
        DLCurrentTrack = -1;
    }
    static std::u16string WriteGuide(const std::string& name, const std::string& text) {
        const std::string path = std::string(std::getenv("HOME")) + "/" + name;
        std::ofstream(path) << text;
        return Utf8ToWide(path);
    }
};

}  // namespace

TEST_F(GuideTrack, EachLineCoversTheFramesSinceThePreviousLine) {
    // Frames: 0.25 s is frame 16, 0.5 s frame 32, 1.0 s frame 64 (the length, so clamped to 63).
    const std::u16string path = WriteGuide("guide.txt", "0.25,220\n0.5,0\n1.0,440\n");
    // Leave stale values behind in freed memory first, so an array that is not cleared would show them.
    const std::u16string noise = WriteGuide("noise.txt", "1.0,999\n");
    DLLoadGuideFrequencies(noise.c_str());
    DLLoadGuideFrequencies(path.c_str());
    ASSERT_NE(DLGuideFrequencies, nullptr) << "a guide file with notes loaded nothing";
    ASSERT_EQ(DLGuideFrameCount, 64u) << "the guide does not run to its last sounding line";
    struct Row { uint32_t frame; float hz; const char* what; };
    const Row kRows[] = {{0, 220.0f, "first frame"},  {16, 220.0f, "frame of the first line"},
                         {17, 0.0f, "start of the rest"}, {32, 0.0f, "end of the rest"},
                         {33, 440.0f, "after the rest"},  {63, 440.0f, "last frame"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(DLGuideFrequencies[row.frame], row.hz) << "frame " << row.frame << " has the wrong guide";
    }
}

TEST_F(GuideTrack, FramesPastSixteenBitsKeepTheirPlace) {
    // 1100 s at 64 frames a second is frame 70400, past what a 16-bit index can reach.
    const std::u16string path = WriteGuide("long_guide.txt", "0.1,100\n1000.0,150\n1100.0,200\n");
    DLLoadGuideFrequencies(path.c_str());
    ASSERT_NE(DLGuideFrequencies, nullptr);
    ASSERT_EQ(DLGuideFrameCount, 70400u) << "a long guide was cut short";
    EXPECT_FLOAT_EQ(DLGuideFrequencies[70399], 200.0f) << "the last frame of a long guide is wrong";
    EXPECT_FLOAT_EQ(DLGuideFrequencies[64000], 150.0f) << "frame 64000 lies under the second line";
    EXPECT_FLOAT_EQ(DLGuideFrequencies[64001], 200.0f) << "frame 64001 lies under the third line";
    // 70400 wraps to 4864 in 16 bits: that frame belongs to the second line, not the third.
    EXPECT_FLOAT_EQ(DLGuideFrequencies[4864], 150.0f) << "a wrapped frame index overwrote an early frame";
}

TEST_F(GuideTrack, NoSoundingLineMissingFileOrNoPathLeavesNoGuide) {
    const std::u16string loaded = WriteGuide("short_guide.txt", "0.5,300\n");
    struct Row { const char* name; std::u16string path; bool usePath; };
    const Row kRows[] = {
        {"only silent lines", WriteGuide("silent_guide.txt", "0.5,0\n1.0,-3\n"), true},
        {"no numbers", WriteGuide("text_guide.txt", "time,frequency\n"), true},
        {"missing file", u"/nonexistent/guide.txt", true},
        {"no path", u"", false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLLoadGuideFrequencies(loaded.c_str());
        ASSERT_NE(DLGuideFrequencies, nullptr);
        DLLoadGuideFrequencies(row.usePath ? row.path.c_str() : nullptr);
        EXPECT_EQ(DLGuideFrequencies, nullptr) << "the previous guide was kept";
        EXPECT_EQ(DLGuideFrameCount, 0u) << "a guide length was left without a guide";
    }
}

TEST_F(GuideTrack, FramesPastTheAnalysedAudioAreIgnored) {
    // The crafted file's last line lies at 33554431 s, frame 2^31 - 64: without a bound it asks for
    // 8 GB and a fill loop of two billion frames.
    const std::u16string path = Utf8ToWide(std::string(KORVO_TEST_DATA_DIR) + "/guide_time_past_the_audio.txt");
    struct Row { const char* name; uint32_t trackFrames; float sourceSeconds; uint32_t frames; };
    const Row kRows[] = {
        {"an analysed track of 64 frames", 64, 0.0f, 64},
        {"a track not analysed yet, its 2 s source being fepped", 0, 2.0f, 128},
        {"no known length of the analysed audio", 0, 0.0f, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLTracks[0].frameCount = row.trackFrames;
        FeppingSourceDuration = row.sourceSeconds;
        const auto start = std::chrono::steady_clock::now();
        DLLoadGuideFrequencies(path.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 0.5) << "a guide line far past the audio took " << seconds << " s to load";
        ASSERT_EQ(DLGuideFrameCount, row.frames) << "the guide does not end with the analysed audio";
        if (row.frames == 0) {
            EXPECT_EQ(DLGuideFrequencies, nullptr) << "a guide was made without a known audio length";
            continue;
        }
        EXPECT_FLOAT_EQ(DLGuideFrequencies[6], 100.0f) << "the first line's stretch is wrong";
        EXPECT_FLOAT_EQ(DLGuideFrequencies[32], 150.0f) << "the second line's stretch is wrong";
        EXPECT_FLOAT_EQ(DLGuideFrequencies[row.frames - 1], 200.0f)
            << "the line past the audio does not cover the audio's last frame";
    }
}
