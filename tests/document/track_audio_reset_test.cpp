// Resetting a track's audio bookkeeping: refused for the current track while input is busy, only the
// frame count, offset and temporary files without resetBuffers, and the capture state and the track's
// source format back to the default capture format with it.
#include <gtest/gtest.h>

#include <string>

#include "document/analysis/capture_work_state.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/track_audio_reset.h"
#include "document/tracks/track_temp_files.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/memory_blocks.h"
#include "track_fixture.h"

namespace {

// Gives the tests one current track whose frame count, offset and format differ from what a reset
// leaves, so that a field which was skipped can be told from one which was reset.
class TrackAudioReset : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        ClearInput();
        track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        // 500 frames, offset 77 and 44100 Hz stereo stand against the 0, 0 and 48000 Hz that the
        // tests expect after a full reset.
        DLTracks[track].frameCount = 500;
        DLTracks[track].analysisPosition = 77;
        DLTracks[track].sourceFormat = WaveFormat{kWaveFormatPcm, 2, 44100, 176400, 4, 16, 0, 0};
    }
    void TearDown() override {
        // The input flags, the stereo setting and the capture state are globals that outlive the
        // fixture, so they are put back here or the next test would start with them.
        ClearInput();
        StereoCaptureSetting = false;
        CaptureStateReset();
        TrackTableFixture::TearDown();
    }
    static void ClearInput() {
        CaptureRecordingFlags[0] = CaptureRecordingFlags[1] = 0;
        FeppingInProgress = false;
    }
    // Writes the track's "fw" file in the shared folder and returns its path.
    std::u16string MakeWaveFile() const {
        char16_t path[kFolderPathCapacity] = {};
        GetSharedFolderPath(path, DLTrackTempFileName(static_cast<uint32_t>(track), u"fw", 0).text);
        // Opening for writing and closing at once leaves an empty file, which is enough because
        // the tests only ask whether it exists.
        FILE* file = OpenFile(path, kFileModeWrite, false, 0);
        EXPECT_NE(file, nullptr) << "the fixture wave could not be written";
        // EXPECT_NE does not leave the function, so the null check has to keep a failed open away
        // from CloseFile.
        if (file != nullptr) CloseFile(file);
        return path;
    }
    int32_t track = -1;
};

}  // namespace

TEST_F(TrackAudioReset, RefusesTheCurrentTrackWhileInputIsBusy) {
    struct Row {
        const char* name;
        uint8_t captureA;
        uint8_t captureB;
        bool fepping;
    };
    // One flag is raised per row, which shows that any of the three refuses the reset without help
    // from the others.
    const Row rows[] = {
        {"capture starting", 1, 0, false}, {"capture running", 0, 1, false}, {"opening a file", 0, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CaptureRecordingFlags[0] = row.captureA;
        CaptureRecordingFlags[1] = row.captureB;
        FeppingInProgress = row.fepping;
        // Buffers are asked for as well (second argument 1), so the unchanged sample rate proves
        // that the refusal comes before the format is touched.
        EXPECT_EQ(DLTrackResetAudio(static_cast<uint32_t>(track), 1, 0), 0u) << "the busy current track was reset";
        EXPECT_EQ(DLTracks[track].frameCount, 500u) << "a refused reset changed the frame count";
        EXPECT_EQ(DLTracks[track].sourceFormat.sampleRate, 44100u) << "a refused reset changed the format";
    }
    // FeppingInProgress is still true from the last row. Only the current track changes here, so
    // the answer 1 shows that busy input protects the current track alone.
    DLCurrentTrack = -1;
    EXPECT_EQ(DLTrackResetAudio(static_cast<uint32_t>(track), 0, 1), 1u) << "a track that is not current was refused";
    EXPECT_EQ(DLTracks[track].frameCount, 0u);
}

TEST_F(TrackAudioReset, WithoutBuffersOnlyFramesOffsetAndFilesAreCleared) {
    const std::u16string wave = MakeWaveFile();
    ASSERT_EQ(DLTrackResetAudio(static_cast<uint32_t>(track), 0, kKeepTempFiles), 1u);
    EXPECT_EQ(DLTracks[track].frameCount, 0u) << "the frame count was kept";
    EXPECT_EQ(DLTracks[track].analysisPosition, 0u) << "the analysis offset was kept";
    EXPECT_EQ(FileExists(wave.c_str()), 1) << "the temporary wave was deleted although it was to be kept";
    EXPECT_EQ(DLTracks[track].sourceFormat.sampleRate, 44100u) << "the source format changed without resetBuffers";

    // The same call without kKeepTempFiles deletes the file, so the first call's surviving file
    // was due to the flag and not to a wrong path.
    ASSERT_EQ(DLTrackResetAudio(static_cast<uint32_t>(track), 0, 0), 1u);
    EXPECT_EQ(FileExists(wave.c_str()), 0) << "the temporary wave outlived the reset";
}

TEST_F(TrackAudioReset, BuffersBringBackTheDefaultCaptureFormat) {
    StereoCaptureSetting = true;
    // A real block from the process heap takes the place of a work buffer; the reset has to clear
    // the pointer, and the test does not free the block itself.
    CaptureWorkBuffers[3] = HeapAlloc(GetProcessHeap(), 0, 64);
    ASSERT_EQ(DLTrackResetAudio(static_cast<uint32_t>(track), 1, 0), 1u);
    const WaveFormat& format = DLTracks[track].sourceFormat;
    EXPECT_EQ(format.formatTag, kWaveFormatPcm);
    EXPECT_EQ(format.channels, 2) << "stereo capture did not give the track two channels";
    EXPECT_EQ(format.sampleRate, 48000u);
    // The track and the capture record hold different figures for the same two channels: the track
    // has block align 2 and 48000 x 2 = 96000 bytes per second, the record 2 x 2 = 4 and 48000 x 4
    // = 192000.
    EXPECT_EQ(format.avgBytesPerSecond, 96000u) << "the track's byte rate is not sample rate x 2";
    EXPECT_EQ(format.blockAlign, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(CaptureFormatRecord.blockAlign, 4) << "the capture record's block align is not channels x 2";
    EXPECT_EQ(CaptureFormatRecord.avgBytesPerSecond, 192000u);
    EXPECT_EQ(CaptureFormatInUse, &CaptureFormatRecord) << "the capture format in use was not the record";
    EXPECT_EQ(CaptureWorkBuffers[3], nullptr) << "a capture work buffer outlived the reset";
    EXPECT_GT(DLTracks[track].frameSize, 0u) << "the track's analysis was not prepared";
}
