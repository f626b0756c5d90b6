// Recording into the current track over SDL's disk driver (a raw file plays the recording device):
// the start sets up the capture, the track's temporary wave file, the capture thread and the fepping
// task; a start while a fepping task exists is refused; the first stop stops the device and keeps the
// recording until it is finished, a second stop finishes at once, a stop after which the capture
// thread ends finishes through the main queue, and an abort ends both threads. The fepping task reads
// audio written before it began waiting. A recording while a track is armed for live input runs as live
// input into the recorded device's layer until its audio is fepped. Also the temporary wave files a
// recording and a render make.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/capture_control.h"
#include "audio_io/fepping_task.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_input_tick.h"
#include "audio_io/live_input_state.h"
#include "audio_io/output_setup.h"
#include "document/analysis/capture_work_state.h"
#include "document/analysis/input_activity.h"
#include "document/harmonics/loudness_tables.h"
#include "document/harmonics/sine_table.h"
#include "document/notes/slice_store.h"
#include "document/track_fixture.h"
#include "document/tracks/track_temp_files.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "render/output_format.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

namespace {

uint64_t PlentyOfFreeSpace() { return 1ull << 40; }

std::string SharedFile(const char16_t* name) {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, name);
    return WideToUtf8(path);
}

// Channels and the size of the "data" chunk of a wave file; -1, -1 when it cannot be read.
std::pair<int32_t, int64_t> WaveHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 44) return {-1, -1};
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                              static_cast<uint32_t>(bytes[at + 7]) << 24;
        if (std::string(bytes.begin() + at, bytes.begin() + at + 4) == "data") {
            return {bytes[22] | bytes[23] << 8, static_cast<int64_t>(size)};
        }
        at += 8 + size + (size & 1);
    }
    return {-1, -1};
}

uint8_t Flag(int index) { return std::atomic_ref<uint8_t>(CaptureRecordingFlags[index]).load(); }

class RecordingTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        // Made at the engine's start-up: the analysis of the recorded audio reads them.
        ASSERT_EQ(SineTableInit(), 1) << "the sine table could not be made";
        ASSERT_TRUE(DLBuildLoudnessTables()) << "the loudness tables could not be made";
        track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        DLTracks[track].audioTrack = static_cast<uint16_t>(track);

        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver != nullptr ? driver : "";
        while (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        const std::string raw = TestHomeFolder() + "/recording-in.raw";
        setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        {
            // Ten seconds of a quiet stereo square wave: the device delivers it as fast as asked.
            std::vector<int16_t> samples(2 * 441000);
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 200) % 2 != 0 ? 3000 : -3000;
            std::ofstream(raw, std::ios::binary)
                .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        }
        CurrentInputSource.kind = 1;
        CurrentInputSource.audioDeviceUid = u"System audio capture device";
        DLProbeInputDevices();
        savedSource = SetCaptureFreeSpaceSource(PlentyOfFreeSpace);
        RecordArmed = false;
        RecordStopIndex.store(-1);
        DrainMainQueue();
        ClearShownMessages();
    }
    void TearDown() override {
        if (Flag(kCapturingFlag) != 0 || RecordingActive.load() != 0) DLFinishRecording();
        EXPECT_TRUE(WaitUntil(20.0, [] { return FeppingTaskExists.load() == 0 && !DLCaptureThreadAlive(); }))
            << "the recording's threads were left running";
        DrainMainQueue();
        DLCloseCaptureDevice();
        while (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (savedDriver.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        }
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIODELAY");
        SetCaptureFreeSpaceSource(savedSource);
        CurrentInputSource = InputSource{};
        RecordArmed = false;
        CapturedByteCount = 0;
        AnalysisSliceStoreFree();
        DLSourceWaveResetFormat();
        TrackTableFixture::TearDown();
    }

    // Starts a recording and waits until audio reached the track's temporary wave file.
    void StartAndRecordSome() {
        ASSERT_EQ(DLStartRecording(0, 1, 0), 0) << "the recording did not start";
        ASSERT_TRUE(WaitUntil(10.0, [] {
            MutexGuard guard(&WaveFileMutex);
            return CapturedByteCount > 0;
        })) << "nothing was recorded into the track's file";
    }

    void ExpectFinished(const char* when) {
        EXPECT_EQ(Flag(kCapturingFlag), 0) << "still capturing " << when;
        EXPECT_EQ(Flag(kRecordInProgressFlag), 0) << "the recording still shows as in progress " << when;
        EXPECT_EQ(CaptureTrack, -1) << "the capture's track was kept " << when;
        EXPECT_EQ(RecordStopIndex.load(), -1) << "the stop index was not reset " << when;
        EXPECT_TRUE(WaitUntil(20.0, [] { return FeppingTaskExists.load() == 0 && !DLCaptureThreadAlive(); }))
            << "the threads did not end " << when;
    }

    int32_t track = -1;
    std::string savedDriver;
    FreeSpaceSource savedSource = nullptr;
};

}  // namespace

TEST_F(RecordingTest, StartRecordsIntoTheTrackAndTwoStopsFinish) {
    StartAndRecordSome();
    EXPECT_EQ(Flag(kCapturingFlag), 1);
    EXPECT_EQ(Flag(kRecordInProgressFlag), 1);
    EXPECT_EQ(CaptureTrack, track) << "the capture's track is not the recording one";
    EXPECT_EQ(FeppingTaskExists.load(), 1) << "no fepping task reads the growing file";
    EXPECT_EQ(DLStartRecording(0, 1, 0), 1) << "a second recording started while the fepping task exists";
    const auto [channels, bytes] = WaveHeader(SharedFile(DLTrackTempFileName(track, u"fw", 0).text));
    EXPECT_EQ(channels, CaptureFormat.channels) << "the track's file does not hold the capture's channels";
    EXPECT_GT(bytes, 0) << "the track's file did not grow (its data size was not written)";

    EXPECT_EQ(DLStopRecording(), 0);
    EXPECT_EQ(RecordStopIndex.load(), 1) << "the first stop did not set the stop index";
    EXPECT_FALSE(CaptureUnitRunning.load()) << "the first stop left the device running";
    EXPECT_EQ(Flag(kRecordInProgressFlag), 1) << "the first stop finished the recording at once";

    EXPECT_EQ(DLStopRecording(), 0);
    ExpectFinished("after the second stop");
    EXPECT_EQ(ShownMessageCount(), 0u) << "the recording showed a message: " << WideToUtf8(LastShownMessage().c_str());
}

TEST_F(RecordingTest, AStopIsFinishedOnceTheCaptureThreadEnds) {
    StartAndRecordSome();
    EXPECT_EQ(DLStopRecording(), 0);
    ASSERT_TRUE(WaitUntil(10.0, [] { return !DLCaptureThreadAlive(); })) << "the stop did not end the capture thread";
    DrainMainQueue();
    ExpectFinished("once the capture thread ended");
}

TEST_F(RecordingTest, AbortEndsBothThreads) {
    StartAndRecordSome();
    EXPECT_EQ(DLRecordCommand(true), 1);
    // The abort waits only while both threads run: when one has ended already, the other finishes the
    // recording on its way out, handing the close to the main queue.
    ASSERT_TRUE(WaitUntil(20.0, [] { return FeppingTaskExists.load() == 0 && !DLCaptureThreadAlive(); }))
        << "the abort did not end the recording's threads";
    DrainMainQueue();
    ExpectFinished("after the abort");
}

TEST_F(RecordingTest, AudioRecordedIntoAnArmedInputLayerIsFeppedAsLiveInput) {
    InputDevicesReset();
    InputDevice& mic = InputDeviceTable[InputDeviceCount++];
    mic.source = CurrentInputSource;
    mic.source.deviceId = DLNewInputDeviceId();
    CurrentInputSource = mic.source;
    CurrentInputLayer = 7;
    InputLayerTrack = track;
    StartAndRecordSome();
    EXPECT_TRUE(LiveInputActive) << "a capture into an armed track did not start live input";
    EXPECT_EQ(LiveInputDevice, 0) << "the live input is not the recorded device";
    EXPECT_EQ(LiveInputLayer, 7);
    EXPECT_EQ(DLStopRecording(), 0);
    EXPECT_EQ(DLStopRecording(), 0);
    ExpectFinished("after the second stop");
    DLLiveInputTick();
    EXPECT_FALSE(LiveInputActive) << "live input stayed on after the recorded audio was fepped";
    InputLayerTrack = -1;
    CurrentInputLayer = 0;
    InputDevicesReset();
}

// The capture wrote its first hops and signalled before the fepping task waited for them: that signal
// is spent on the task's start, and a device that delivers nothing more gives no other.
TEST_F(RecordingTest, AudioWrittenBeforeTheTaskWaitsIsRead) {
    DLSourceWaveResetFormat();  // without a source format the read ends at once
    {
        MutexGuard guard(&WaveFileMutex);
        CapturedByteCount = 4096;
    }
    AnalysisInputFinished.store(0);
    RecordingActive.store(1);
    ASSERT_TRUE(DLCreateFeppingTask());
    EXPECT_TRUE(WaitUntil(5.0, [] { return AnalysisInputFinished.load() != 0; }))
        << "the fepping task still waits for audio that was written before it began waiting";
    EXPECT_TRUE(WaitUntil(5.0, [] { return FeppingTaskExists.load() == 0; })) << "the fepping task did not end";
    EXPECT_EQ(RecordingActive.load(), 0) << "the task did not finish the recording after its read";
    DrainMainQueue();
}

TEST_F(RecordingTest, StopWithoutARecordingAndAStartWithoutADevice) {
    EXPECT_EQ(DLStopRecording(), 1) << "a stop without an armed recording reported success";

    DLCurrentTrack = -1;
    EXPECT_EQ(DLStartRecording(0, 1, 0), 1) << "a recording started without a track to record into";
    EXPECT_FALSE(RecordArmed) << "a refused start armed the recording";
    DLCurrentTrack = track;

    CurrentInputSource.audioDeviceUid.clear();
    EXPECT_EQ(DLStartRecording(0, 1, 0), 1) << "a recording started without a recording device";
    EXPECT_EQ(LastShownMessage(), u"Error with CoreAudio recording buffer (1)");
    EXPECT_EQ(Flag(kCapturingFlag), 0) << "a failed set-up marked the input as capturing";
    EXPECT_EQ(FeppingTaskExists.load(), 0) << "a failed set-up started the fepping task";
}

TEST_F(RecordingTest, TemporaryWaveFilesOfARecordingAndARender) {
    DLTracks[track].audioTrack = 10;
    CaptureFormat = WaveFormat{kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0, 0};
    const std::string names[] = {"000a.fw", "000a.fw1", "000a.fw2"};
    for (const std::string& name : names) {
        const std::u16string path = Utf8ToWide(SharedFile(Utf8ToWide(name).c_str()));
        if (FileExists(path.c_str()) == 1) DeleteFileChecked(path.c_str());
    }

    CapturedByteCount = 4096;
    ASSERT_EQ(DLCreateTempWaveFiles(track, false, 1, nullptr), 0);
    EXPECT_EQ(WaveHeader(SharedFile(u"000a.fw")), std::make_pair(2, int64_t{0}))
        << "a recording file must be empty and hold the capture's two channels";
    EXPECT_EQ(FileExists(Utf8ToWide(SharedFile(u"000a.fw1")).c_str()), 0) << "one file was asked for";
    EXPECT_EQ(CapturedByteCount, 0u) << "the capture write position was not reset";

    ASSERT_EQ(DLCreateTempWaveFiles(track, false, 0, nullptr), 0);
    for (const std::string& name : names) {
        EXPECT_EQ(WaveHeader(SharedFile(Utf8ToWide(name).c_str())).first, 2) << name << " was not made";
    }

    ASSERT_EQ(DLCreateTempWaveFiles(0, true, 1, nullptr), 0);
    EXPECT_EQ(WaveHeader(SharedFile(u"TEMP.fw")).first, 1) << "the render file does not have the channels asked for";

    const std::string own = TestHomeFolder() + "/own.fw";
    ASSERT_EQ(DLCreateTempWaveFiles(track, false, 0, Utf8ToWide(own).c_str()), 0);
    EXPECT_EQ(WaveHeader(own).first, 2) << "the file of the given path was not made";
    EXPECT_NE(DLCreateTempWaveFiles(track, false, 0, u"/nonexistent-folder/x.fw"), 0)
        << "a file that cannot be made was reported as made";
}
