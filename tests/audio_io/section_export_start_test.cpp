// A start that exports its section instead of playing: the range of the current track's temporary
// wave goes to "DL.wav" in the shared folder, no player is made, the play position is set and the mode
// code says "exported"; without a temporary wave nothing is exported and the position stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/wave_playback.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "render/output_format.h"
#include "storage/project_file_fixture.h"

namespace {

std::string SharedFolderFile(const char16_t* name) {
    char16_t path[1024];
    GetSharedFolderPath(path, name);
    return WideToUtf8(path);
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// A mono 16-bit 48 kHz wave of `frames` frames with a 44-byte header.
void WriteMonoWave(const std::string& path, uint32_t frames) {
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    PutU32(bytes, 36 + frames * 2);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, 1);
    PutU32(bytes, 48000);
    PutU32(bytes, 96000);
    PutU16(bytes, 2);
    PutU16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutU32(bytes, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) PutU16(bytes, static_cast<uint16_t>(i));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// One current track of 2 s whose audio is a mono 48 kHz temporary wave.
class SectionExportStart : public ProjectFileFixture {
protected:
    void SetUp() override {
        ProjectFileFixture::SetUp();
        savedFormat = OutputFormat;
        ASSERT_EQ(AddEmptyTrack(), 0);
        DLTrack& track = DLTracks[0];
        track.sourceFormat = WaveFormat{kWaveFormatPcm, 1, 48000, 96000, 2, 16, 0, 0};
        track.timeStep = 0.01;
        ASSERT_NE(DLTrackTablesOf(&track), nullptr);
        track.barCount = 1;
        track.tables->barLineTimes[0] = 2.0f;
        DLCurrentTrack = 0;
        std::filesystem::remove(SharedFolderFile(u"DL.wav"));
    }
    void TearDown() override {
        PlaybackExportSection = false;
        PlayPosition = kNoPlayPosition;
        PlaybackTrack = -1;
        OutputFormat = savedFormat;
        ProjectFileFixture::TearDown();
    }
    static void ExportSection(float start, float end) {
        DLStartPlayback(false, nullptr, false, false, false, true, false, false, 0, start, end, 0.0f);
    }
    WaveFormat savedFormat{};
};

}  // namespace

TEST_F(SectionExportStart, TheSectionGoesToTheSharedWaveInsteadOfPlaying) {
    WriteMonoWave(SharedFolderFile(u"0000.fw"), 96000);
    ExportSection(0.5f, 1.5f);
    EXPECT_EQ(CurrentPlayback, nullptr) << "an export start made a player";
    ASSERT_TRUE(std::filesystem::exists(SharedFolderFile(u"DL.wav"))) << "the section was not exported";
    EXPECT_EQ(std::filesystem::file_size(SharedFolderFile(u"DL.wav")), 44u + 48000u * 2u)
        << "the exported section is not one second of the track's audio";
    EXPECT_EQ(DLPlaybackModeCode(), 2) << "the mode code does not say the section was exported";
    EXPECT_EQ(PlayPosition, 50) << "the play position was not set to the section's start";
}

TEST_F(SectionExportStart, WithoutTheTrackAudioNothingIsExported) {
    std::filesystem::remove(SharedFolderFile(u"0000.fw"));
    PlayPosition = 1234;
    ExportSection(0.5f, 1.5f);
    EXPECT_FALSE(std::filesystem::exists(SharedFolderFile(u"DL.wav"))) << "a section was exported from no audio";
    EXPECT_EQ(PlayPosition, 1234) << "a failed export moved the play position";
    EXPECT_EQ(CurrentPlayback, nullptr);
}
