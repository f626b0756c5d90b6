// Audio capture through SDL's disk driver, which reads a raw file as its capture device: a sine
// recorded into the track's temporary wave file in whole analysis hops with the sizes of the file
// kept right and the fepping task woken; one channel delivered as two; the free-space floor; the
// thread waiting on an empty wake-up, ending on one after the stop and writing the input that came
// with the stop; and the capture format table.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture_control.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/current_input.h"
#include "document/analysis/capture_work_state.h"
#include "document/track_fixture.h"
#include "document/tracks/track_temp_files.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"

namespace {

// Follows recorded sound from SDL's capture callback through a FIFO to the capture thread, which
// appends whole hops to the track's wave file, rewrites its sizes and signals the fepping
// semaphore. Some tests run the real device on a raw input file; others call the callback, or the
// thread's own function, directly to fix the order of events. The thread and the tests share
// CapturedByteCount under WaveFileMutex. A stop has to come before the last signal, because the
// thread ends only on a wake-up that finds the device stopped.
constexpr uint32_t kHop = 256;
constexpr uint32_t kRate = 8000;

// Starts at 2 to the 40th bytes, far above the floor, so the disk check passes unless a test
// lowers it. It is a global so that the plain function below can return it.
uint64_t freeSpace = 1ull << 40;
uint64_t FakeFreeSpace() { return freeSpace; }

// Reads four bytes, lowest first: 0, 2, 0, 0 gives 512. The top byte is cast before its shift
// because a value of 128 or more would not fit a signed int there. The caller must make sure that
// at + 3 is inside the vector.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Gives each test one track with a 256-frame hop, an empty wave file at the path of that track's
// temporary file, and SDL's disk driver as the audio input. The environment, the free-space source
// and the capture globals it changes are process-wide, so TearDown puts them back or clears them.
class AudioCaptureTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        FixtureTrack table;
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        DLTracks[track].frameSize = kHop;
        DLTracks[track].audioTrack = static_cast<uint16_t>(track);
        char16_t path[kFolderPathCapacity];
        // The path is built from the track's own temporary file name, so the header written here
        // is in the file that the capture extends and the tests read back.
        GetSharedFolderPath(path, DLTrackTempFileName(track, u"fw", 0).text);
        wavePath = WideToUtf8(path);
        WriteEmptyWave();

        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // getenv answers null for an unset variable, which a std::string cannot take. Unset is
        // kept as an empty string, and TearDown then removes the variable again.
        savedDriver = driver != nullptr ? driver : "";
        while (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // SDL picks its driver when the audio subsystem starts, and the subsystem counts its
        // users, so the loop above quits it until none is left before the name changes.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        rawFile = TestHomeFolder() + "/capture-in.raw";
        setenv("SDL_DISKAUDIOFILEIN", rawFile.c_str(), 1);
        // Sets the driver's wait for each buffer to 2 ms in place of the buffer's playing time, so
        // the input arrives faster than real time.
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        WriteSineInput(16);  // the disk driver opens its capture device only on an existing file
        CurrentInputSource.kind = 1;
        CurrentInputSource.audioDeviceUid = u"System audio capture device";
        CaptureRecordingFlags[0] = 1;
        CapturedByteCount = 0;
        FeppingSemaphore = CreateTaskSemaphore(1, 0);
        savedSource = SetCaptureFreeSpaceSource(FakeFreeSpace);
        freeSpace = 1ull << 40;
        // The queue is drained before the messages are cleared, since leftover work may itself
        // show a message.
        DrainMainQueue();
        ClearShownMessages();
    }
    void TearDown() override {
        // The order matters: stop the device, wake the thread so that it sees the stop, wait up to
        // 5 s for its end, and only then close the device and destroy the semaphore that the
        // thread signals.
        DLStartCaptureUnit(false);
        DLSignalCaptureThread();
        for (int k = 0; k < 500 && DLCaptureThreadAlive(); ++k) SleepMs(10);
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
        DestroyTaskSemaphore(FeppingSemaphore);
        FeppingSemaphore = nullptr;
        CaptureRecordingFlags[0] = 0;
        CurrentInputSource = InputSource{};
        // Runs any finish that the capture still has queued before the base fixture tears down the
        // track table.
        DrainMainQueue();
        TrackTableFixture::TearDown();
    }

    // Writes a header with no samples behind it. Truncating also drops what an earlier case
    // recorded, so a test can call this again for a fresh start.
    void WriteEmptyWave() {
        const uint8_t header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                                    2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
        std::ofstream out(wavePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
    }
    // Reads the file itself and not the capture's counters, so the two can be checked against each
    // other.
    std::vector<uint8_t> WaveBytes() const {
        std::ifstream in(wavePath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A stereo 16-bit sine: left at 500 Hz, right silent, so the file shows which channel it kept.
    std::vector<int16_t> WriteSineInput(uint32_t frames) {
        std::vector<int16_t> left(frames);
        std::vector<int16_t> stereo;
        for (uint32_t i = 0; i < frames; ++i) {
            // At 8000 frames a second a 500 Hz period is 16 frames: frame 0 is 0, frame 4 is the
            // peak of 12000 and frame 8 is back at 0.
            left[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * 500.0 * i / kRate)));
            stereo.push_back(left[i]);
            stereo.push_back(0);
        }
        std::ofstream out(rawFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(stereo.data()), static_cast<std::streamsize>(stereo.size() * 2));
        return left;
    }
    // One 16-bit channel makes a 2-byte frame, so a hop of 256 frames takes 512 bytes in the file.
    static WaveFormat MonoFormat() {
        WaveFormat format{};
        format.formatTag = kWaveFormatPcm;
        format.channels = 1;
        format.sampleRate = kRate;
        format.bitsPerSample = 16;
        format.blockAlign = 2;
        format.avgBytesPerSecond = 2 * kRate;
        return format;
    }

    int32_t track = -1;
    std::string wavePath;
    std::string rawFile;
    std::string savedDriver;
    FreeSpaceSource savedSource = nullptr;
};

// Waits for at least four hops, 4 * 256 * 2 = 2048 bytes, then stops the device and lets the
// thread end before it looks at the file. How far past 2048 the recording runs depends on timing,
// so the later checks use the count actually reached.
TEST_F(AudioCaptureTest, ASineGrowsTheWaveFileInWholeHopsAndWakesTheFepping) {
    const std::vector<int16_t> sine = WriteSineInput(kRate);
    const WaveFormat format = MonoFormat();
    ASSERT_EQ(CreateCaptureBuffer(&format), 0) << "the disk driver's capture device did not open";
    ASSERT_TRUE(DLStartCaptureThread());
    ASSERT_EQ(DLStartCaptureUnit(true), 0);
    for (int k = 0; k < 500; ++k) {
        {
            // The inner block releases the mutex before the sleep; holding it there would keep the
            // capture thread from writing.
            MutexGuard guard(&WaveFileMutex);
            if (CapturedByteCount >= 4 * kHop * 2) break;
        }
        SleepMs(10);
    }
    DLStartCaptureUnit(false);
    DLSignalCaptureThread();
    for (int k = 0; k < 500 && DLCaptureThreadAlive(); ++k) SleepMs(10);
    EXPECT_FALSE(DLCaptureThreadAlive()) << "a wake-up after the stop did not end the capture thread";
    EXPECT_TRUE(CaptureFirstInputSeen.load());

    // Read without the mutex, because the thread that changes the count has ended by now.
    const uint64_t written = CapturedByteCount;
    ASSERT_GE(written, 4u * kHop * 2) << "the capture wrote too little in 5 s";
    EXPECT_EQ(written % (kHop * 2), 0u) << "the file grew by something other than whole hops";
    const std::vector<uint8_t> bytes = WaveBytes();
    ASSERT_EQ(bytes.size(), 44 + written) << "the file holds more or less than the written samples";
    EXPECT_EQ(Le32(bytes, 40), written) << "the data size was not rewritten";
    // The RIFF size leaves out its own tag and size field, 8 bytes, so it is 44 - 8 = 36 more than
    // the sample data.
    EXPECT_EQ(Le32(bytes, 4), 36 + written) << "the RIFF size was not rewritten";
    // 64 samples are four periods of the sine. The right channel is silent, so taking it, or
    // mixing the two, would not give these values.
    for (uint32_t i = 0; i < 64; ++i) {
        const int16_t sample = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
        ASSERT_EQ(sample, sine[i]) << "sample " << i << " is not the first channel of the input";
    }
    // A timeout of 0 does not wait; it only asks whether a signal is already there.
    EXPECT_EQ(WaitOnSemaphore(FeppingSemaphore, 0), 0) << "the fepping task was not woken";
}

// The floor is 20 * 1024 * 1024 = 20971520 bytes. One byte less must refuse the hop, and exactly
// that much must accept it.
TEST_F(AudioCaptureTest, TheDiskCheckKeepsTwentyMegabytesFree) {
    WriteSineInput(kRate);
    const WaveFormat format = MonoFormat();
    ASSERT_EQ(CreateCaptureBuffer(&format), 0);
    std::vector<int16_t> hop(2 * kHop, 100);
    const struct {
        uint64_t free;
        bool writes;
    } cases[] = {{20971519, false}, {20971520, true}};
    for (const auto& c : cases) {
        freeSpace = c.free;
        CaptureRecordingFlags[0] = 1;  // a low-space finish of the case before ended the recording
        CapturedByteCount = 0;
        WriteEmptyWave();
        // Both steps run on the test's own thread, so the result does not depend on timing. The
        // callback gets 512 samples, 1024 bytes, which is one two-channel hop and becomes 512
        // bytes of one channel in the file.
        DLCaptureInputCallback(nullptr, reinterpret_cast<uint8_t*>(hop.data()), static_cast<int>(hop.size() * 2));
        DLRecordCapturedDataThread();
        EXPECT_EQ(CapturedByteCount, c.writes ? kHop * 2 : 0u) << c.free << " bytes free";
        EXPECT_EQ(MainQueueLength(), c.writes ? 0u : 1u)
            << "the low-space finish was not handed to the main thread, with " << c.free << " bytes free";
        // Runs the queued low-space finish, which shows the message, and empties the queue so that
        // the next case counts from 0.
        DrainMainQueue();
    }
    EXPECT_EQ(ShownMessageCount(), 1u) << "the low-space message was not shown once";
}

TEST_F(AudioCaptureTest, ThreadWaitsOnAnEmptyWakeUp) {
    WriteSineInput(16);
    const WaveFormat format = MonoFormat();
    ASSERT_EQ(CreateCaptureBuffer(&format), 0);
    CaptureUnitRunning = true;  // as the started device leaves it, without its callbacks
    ASSERT_TRUE(DLStartCaptureThread());
    DLSignalCaptureThread();
    SleepMs(50);
    EXPECT_TRUE(DLCaptureThreadAlive()) << "an empty wake-up while the device runs ended the thread";
    // The flag is cleared before the signal; a wake-up that still found the device running would
    // send the thread back to waiting.
    CaptureUnitRunning = false;
    DLSignalCaptureThread();
    for (int k = 0; k < 500 && DLCaptureThreadAlive(); ++k) SleepMs(10);
    EXPECT_FALSE(DLCaptureThreadAlive()) << "a wake-up after the stop did not end the thread";
}

// Input and the stop can both come before the thread first runs: their two signals are one wake-up of
// the semaphore. The thread must still end, and only after the input is in the file.
TEST_F(AudioCaptureTest, AStopMergedWithTheFirstWakeUpEndsTheThreadAfterTheFifoIsWritten) {
    const WaveFormat format = MonoFormat();
    ASSERT_EQ(CreateCaptureBuffer(&format), 0);
    CaptureUnitRunning = true;  // as the started device leaves it, without its callbacks
    ASSERT_TRUE(DLStartCaptureThread());
    std::vector<int16_t> hop(2 * kHop, 100);  // one hop of two-channel client frames
    DLCaptureInputCallback(nullptr, reinterpret_cast<uint8_t*>(hop.data()), static_cast<int>(hop.size() * 2));
    // The stop is set while the hop may still be in the FIFO, so a thread that checked for the
    // stop before emptying the FIFO would end with nothing written.
    CaptureUnitRunning = false;
    DLSignalCaptureThread();
    for (int k = 0; k < 500 && DLCaptureThreadAlive(); ++k) SleepMs(10);
    EXPECT_FALSE(DLCaptureThreadAlive()) << "a stop that came with the first input did not end the thread";
    MutexGuard guard(&WaveFileMutex);
    EXPECT_EQ(CapturedByteCount, kHop * 2u) << "the input in the FIFO was not written before the thread ended";
}

// The device is opened for the one-channel format but hands over two-channel frames. The reported
// format must be that of the recording, 2 * 8000 = 16000 bytes a second, and not that of the
// delivered frames.
TEST_F(AudioCaptureTest, OneChannelIsDeliveredAsTwo) {
    const WaveFormat format = MonoFormat();
    ASSERT_EQ(CreateCaptureBuffer(&format), 0);
    WaveFormat current{};
    GetCurrentCaptureFormat(&current);
    EXPECT_EQ(current.channels, 1) << "the device's two channels should be reported as the one recorded";
    EXPECT_EQ(current.blockAlign, 2);
    EXPECT_EQ(current.avgBytesPerSecond, 2 * kRate);
    EXPECT_EQ(current.sampleRate, kRate);
}

// Clearing the identifier that SetUp filled in leaves no input device to open, so the call must
// answer 1 and the user must be told.
TEST_F(AudioCaptureTest, WithoutARecordingDeviceNothingOpens) {
    CurrentInputSource.audioDeviceUid.clear();
    const WaveFormat format = MonoFormat();
    EXPECT_EQ(CreateCaptureBuffer(&format), 1);
    WaveFormat current{};
    GetCurrentCaptureFormat(&current);
    EXPECT_EQ(LastShownMessage(), u"Could not get the current input device");
}

// With the quality setting at 5, slot 5 gives 44100, slot 9 comes next with 22050 even when slot 1
// is usable, and slot 1 alone gives 48000. With no slot usable a recording fails with 1, while a
// request that is not for recording still gets 44100.
TEST_F(AudioCaptureTest, TheCaptureFormatFollowsTheTrackOrTheDeviceSlots) {
    DLProbeInputDevices();
    const struct {
        const char* what;
        bool slot5, slot9, slot1;
        bool forRecording;
        uint32_t rate;
        uint16_t channels;
        int32_t result;
    } cases[] = {
        {"the probe's slots", true, true, false, true, 44100, 1, 0},
        {"code 5 not usable", false, true, true, true, 22050, 1, 0},
        {"only code 1", false, false, true, true, 48000, 1, 0},
        {"no slot usable", false, false, false, true, 0, 0, 1},
        {"not for recording", false, false, false, false, 44100, 1, 0},
    };
    const int32_t savedQuality = DLSettings.inputWaveQuality;
    // Fixed here so that the expected rates do not depend on the stored setting.
    DLSettings.inputWaveQuality = 5;
    for (const auto& c : cases) {
        DeviceNeedsConversion[5] = c.slot5;
        DeviceNeedsConversion[9] = c.slot9;
        DeviceNeedsConversion[1] = c.slot1;
        // Cleared for each case so that a format left by the case before cannot pass the checks.
        CaptureFormat = WaveFormat{};
        EXPECT_EQ(DLSelectCaptureFormat(c.forRecording), c.result) << c.what;
        if (c.result != 0) continue;
        EXPECT_EQ(CaptureFormat.sampleRate, c.rate) << c.what;
        EXPECT_EQ(CaptureFormat.channels, c.channels) << c.what;
        EXPECT_EQ(CaptureFormat.bitsPerSample, 16) << c.what;
    }
    DLSettings.inputWaveQuality = savedQuality;

    // The last case left all three slots unusable, so success here can only come from the track's
    // own format. Its 32000 is also a rate that no slot gives.
    DLTracks[track].frameCount = 100;
    DLTracks[track].sourceFormat = MonoFormat();
    DLTracks[track].sourceFormat.channels = 2;
    DLTracks[track].sourceFormat.sampleRate = 32000;
    EXPECT_EQ(DLSelectCaptureFormat(true), 0);
    EXPECT_EQ(CaptureFormat.sampleRate, 32000u) << "a track with frames should keep its own rate";
    EXPECT_EQ(CaptureFormat.channels, 1) << "without stereo capture the track's format should record one channel";
    // Probes again because the table overwrote the device slots, which other code shares.
    DLProbeInputDevices();
}

// The gain is 10 to the power of dB / 20: -20 gives 0.1 and -6 gives about 0.501187. The first
// three checks compare floats exactly, so a result one rounding step away would fail.
TEST(DecibelToGain, IsExactAtWholeTensAndFollowsThePowerBetween) {
    EXPECT_EQ(DLDecibelToGain(0.0f), 1.0f);
    EXPECT_EQ(DLDecibelToGain(-20.0f), 0.1f);
    EXPECT_EQ(DLDecibelToGain(-120.0f), 1e-6f);
    EXPECT_NEAR(DLDecibelToGain(-6.0f), 0.501187f, 1e-6f);
}

}  // namespace
