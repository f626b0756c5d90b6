// The player on the real SDL output queue under SDL's disk driver: a short range plays to its end (the
// driver's file holds the mixed samples), the queue's task reports the end and the transport's clean-up
// deletes the player; a start right after a stop keeps one player at a time; an unknown device name
// fails the start; a queue stopped at once just as its played-out range reports its end still reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "render/playback_state.h"
#include "audio_io/playback/output_queue.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "platform/editor_setting_values.h"
#include "platform/mutex.h"
#include "platform/wide_string.h"
#include "render/output_format.h"
#include "storage/fep_list_fixture.h"
#include "support/scoped_hook.h"
#include "support/wait_until.h"

namespace {

// A constant 1000 on every channel.
int32_t ConstantMix(float* const* out, int32_t start, int32_t end, uint32_t channels, const NoteSet*, bool, bool,
                    int32_t, RenderChunk*, uint8_t, int32_t tail, uint32_t) {
    for (uint32_t c = 0; c < channels; ++c) {
        for (int32_t i = 0; i < end - start + tail; ++i) out[c][i] = 1000.0f;
    }
    return 1;
}

class SdlPlayback : public FepListFixture {
protected:
    void SetUp() override {
        FepListFixture::SetUp();
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver != nullptr ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        rawFile = TestHomeFolder() + "/playback.raw";
        setenv("SDL_DISKAUDIOFILE", rawFile.c_str(), 1);
        AddFep(u"Song", 0);
        CurrentFep = 0;
        DLTracks[0].flags = kTrackSlotInUse;
        PlaybackTrack = 0;
        savedFormat = OutputFormat;
        ASSERT_TRUE(MakeOutputFormat(&OutputFormat, 48000, 2, 16));
        DLSettings.outputAudioDevice[0] = 0;
    }
    void TearDown() override {
        MutexGuard restart(&PlaybackRestartMutex);
        if (CurrentPlayback != nullptr) {
            CurrentPlayback->DisposeQueue();
            delete CurrentPlayback;
            CurrentPlayback = nullptr;
        }
        restart.Release();
        DLSettings.outputAudioDevice[0] = 0;
        OutputFormat = savedFormat;
        PlaybackTrack = -1;
        DLTracks[0] = DLTrack{};
        if (savedDriver.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        }
        unsetenv("SDL_DISKAUDIOFILE");
        FepListFixture::TearDown();
    }

    static bool PlayerGone() {
        MutexGuard restart(&PlaybackRestartMutex);
        return CurrentPlayback == nullptr;
    }

    ScopedHook<PlaybackMixer> mixer{SetPlaybackMixer, ConstantMix};
    std::string savedDriver;
    std::string rawFile;
    WaveFormat savedFormat{};
};

TEST_F(SdlPlayback, ARangePlaysToItsEndAndTheCleanUpDeletesThePlayer) {
    {
        MutexGuard restart(&PlaybackRestartMutex);
        CurrentPlayback = new CWavePlayback;
    }
    ASSERT_TRUE(CurrentPlayback->Start(&OutputFormat, nullptr, false, 0.0f, 0.1f, 0.0f))
        << "the default device of the disk driver did not open";
    ASSERT_TRUE(CurrentPlayback->AllocateBuffers());
    ASSERT_TRUE(CurrentPlayback->Play(true, false));
    ASSERT_TRUE(WaitUntil(10.0, PlayerGone)) << "the playback did not end and clean up after its range";
    EXPECT_FALSE(PlaybackActive) << "an ended playback is still active";

    std::ifstream in(rawFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data());
    size_t loud = 0;
    for (size_t i = 0; i < bytes.size() / 2; ++i) loud += samples[i] == 1000 ? 1 : 0;
    // 0.1 s at 48 kHz is 4800 frames, rounded down to whole blocks: 9 blocks of 512 frames, 2 channels.
    EXPECT_EQ(loud, 9u * 512 * 2) << "the device did not play exactly the range's samples";
}

TEST_F(SdlPlayback, AStartRightAfterAStopKeepsOnePlayerAtATime) {
    // The stop's report runs the clean-up on the queue's task while the main thread starts again: the
    // new start disposes the old queue (waiting for a clean-up in progress) before it makes its player,
    // so each player is deleted once and the new one plays (the sanitizer build checks the deletions).
    for (int round = 0; round < 20; ++round) {
        DLStartPlayback(false, nullptr, false, false, true, false, false, false, 0, 0.0f, 5.0f, 0.0f);
        ASSERT_TRUE(PlaybackActive) << "round " << round << " did not start";
        DLStopPlayback(false, false);
        DLStartPlayback(false, nullptr, false, false, true, false, false, false, 0, 0.0f, 5.0f, 0.0f);
        EXPECT_TRUE(PlaybackActive) << "the start right after a stop did not play in round " << round;
        DLStopPlayback(false, false);
        ASSERT_TRUE(WaitUntil(10.0, PlayerGone)) << "the stopped playback was not cleaned up in round " << round;
    }
}

TEST_F(SdlPlayback, AnUnknownDeviceFailsTheStart) {
    WideCopy(DLSettings.outputAudioDevice, kOutputDeviceUnits, u"No Such Output Device");
    CWavePlayback player;
    EXPECT_FALSE(player.Start(&OutputFormat, nullptr, false, 0.0f, 1.0f, 0.0f))
        << "a device that does not exist started playback";
    player.DisposeQueue();
}

TEST_F(SdlPlayback, AnImmediateStopAsThePlayedOutRangeEndsKeepsTheEndReport) {
    // A short range sits whole in the queue with an asynchronous stop asked. When SDL's thread has
    // played it out it marks the report due; an immediate stop that comes before the queue's task has
    // taken that report (the transport stopping a preview just as it ends) must not drop it: the
    // report is what cleans the player up, and without it the player stays for good.
    static std::atomic<int> reports{0};
    const auto countReport = [](void*, OutputQueue*) { ++reports; };
    const auto ignoreBuffer = [](void*, OutputQueue*, OutputQueueBuffer*) {};
    const OutputQueueProvider& queues = SdlOutputQueues();
    const OutputQueueFormat format{48000.0, 2, 4};
    for (int round = 0; round < 12; ++round) {
        reports = 0;
        OutputQueue* queue = queues.create(format, ignoreBuffer, nullptr);
        ASSERT_NE(queue, nullptr);
        ASSERT_TRUE(queues.setDevice(queue, ""));
        OutputQueueBuffer* buffer = queues.allocateBuffer(queue, 512 * 4);
        ASSERT_NE(buffer, nullptr);
        std::fill(buffer->data, buffer->data + buffer->capacity, uint8_t{0});
        buffer->size = buffer->capacity;
        ASSERT_TRUE(queues.enqueue(queue, buffer));
        ASSERT_TRUE(queues.stop(queue, false));
        ASSERT_TRUE(queues.setListener(queue, countReport, nullptr));
        ASSERT_TRUE(queues.start(queue));
        // Spin (no sleep) so that the stop comes while the report is due but not yet taken.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (queues.isRunning(queue) && std::chrono::steady_clock::now() < deadline) {
        }
        ASSERT_FALSE(queues.isRunning(queue)) << "the range did not play out in round " << round;
        queues.stop(queue, true);
        EXPECT_TRUE(WaitUntil(10.0, [] { return reports.load() > 0; }))
            << "the end's report was lost to the immediate stop in round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(reports.load(), 1) << "round " << round;
        queues.dispose(queue);
    }
}

}  // namespace
