// The output playback object on a fake output queue driven by the test, with a fake mixer that writes a
// known ramp (or a constant): buffer sizes, ranges that end inside a buffer or are empty, looping,
// a busy mixer, a track that has gone, the 16-bit clamp, the device failure messages, and the queue's
// end-of-running report that runs the transport's clean-up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio_io/fake_output_queue.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "audio_io/playback/playback_transport.h"
#include "document/timing/playback_start_time.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "platform/mutex.h"
#include "platform/system_info.h"
#include "render/output_format.h"
#include "storage/fep_list_fixture.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

// The arguments of one call to the fake mixer, in frames, kept so that tests can check which range
// each buffer asked for.
struct MixCall {
    int32_t start;
    int32_t end;
    uint32_t channels;
    int32_t tail;
    uint8_t waitFlag;
};

// The mixer hook is a plain function, so its record and its settings are globals; SetUp clears the
// record and turns the constant off.
std::vector<MixCall> mixCalls;
bool mixConstant = false;
float mixValue = 0.0f;

// Writes the frame index (mod 1000) + 1000 x channel, or the constant, over [start, end) and the tail.
int32_t FakeMix(float* const* out, int32_t start, int32_t end, uint32_t channels, const NoteSet*, bool, bool,
                int32_t, RenderChunk*, uint8_t waitFlag, int32_t tail, uint32_t) {
    mixCalls.push_back({start, end, channels, tail, waitFlag});
    for (uint32_t c = 0; c < channels; ++c) {
        // The tail is written after the range, so each channel needs room for end - start + tail
        // frames.
        for (int32_t i = 0; i < end - start + tail; ++i) {
            // The value tells both frame and channel: frame 2047 of channel 1 gives 47 + 1000 =
            // 1047. With two channels it stays below 2000, so the 16-bit clamp never alters the
            // ramp.
            out[c][i] = mixConstant ? mixValue : static_cast<float>((start + i) % 1000 + 1000 * static_cast<int32_t>(c));
        }
    }
    return 1;
}

// The length of one block of 512 frames at 48 kHz, about 10.7 ms; tests use it to end ranges
// exactly on a block.
constexpr float kBlockSeconds = 512.0f / 48000.0f;

// Sets up one Fep on track 0 and a 48 kHz stereo 16-bit output, with the queue and the mixer
// replaced by fakes. The tests therefore decide when a buffer comes back and know what every
// sample should be.
class OutputPlayback : public FepListFixture {
protected:
    void SetUp() override {
        FepListFixture::SetUp();
        fep = AddFep(u"Song", 0);
        CurrentFep = fep;
        DLTracks[0].flags = kTrackSlotInUse;
        DLCurrentTrack = 0;
        PlaybackTrack = 0;
        savedFormat = OutputFormat;
        ASSERT_TRUE(MakeOutputFormat(&OutputFormat, 48000, 2, 16));
        savedCores = PhysicalCPUCount;
        // The buffer size depends on the core count. Four cores give one block a buffer, whatever
        // machine runs the test.
        PhysicalCPUCount = 4;
        PlaybackLoopingOn = false;
        // A playback from time 0 without lead-in, not a preview (earlier tests may leave other values).
        PlaybackPreviewing = false;
        PlaybackStartTime = 0.0f;
        PlaybackLeadIn = 0.0f;
        mixCalls.clear();
        mixConstant = false;
        ClearShownMessages();
    }
    void TearDown() override {
        // The queue is disposed before its player is deleted. The pointer is already null when the
        // test disposed the player itself or the stop report's clean-up did.
        if (CurrentPlayback != nullptr) {
            CurrentPlayback->DisposeQueue();
            delete CurrentPlayback;
            CurrentPlayback = nullptr;
        }
        PlaybackLoopingOn = false;
        // The stop report test leaves a restart time behind; -1 clears it.
        PlaybackRestartTime = -1.0f;
        PhysicalCPUCount = savedCores;
        OutputFormat = savedFormat;
        PlaybackTrack = -1;
        DLTracks[0] = DLTrack{};
        FepListFixture::TearDown();
    }

    // A new current player started on [start, end) with its buffers pre-filled.
    CWavePlayback* Begin(float start, float end) {
        // The new player replaces the pointer without freeing an earlier one, so a test that calls
        // Begin in a loop disposes and deletes the player at the end of each round.
        CurrentPlayback = new CWavePlayback;
        // Start creates the queue and AllocateBuffers fills and enqueues the first buffers. Play
        // is left to the tests that need a running playback.
        EXPECT_TRUE(CurrentPlayback->Start(&OutputFormat, nullptr, false, start, end, 0.0f))
            << "the player did not start on a valid range";
        EXPECT_TRUE(CurrentPlayback->AllocateBuffers()) << "the buffers were not made";
        return CurrentPlayback;
    }

    // Being a member, the fake queue outlives TearDown, which still disposes the player's queue.
    FakeOutputQueueScope queueScope;
    ScopedHook<PlaybackMixer> mixer{SetPlaybackMixer, FakeMix};
    int32_t fep = -1;
    WaveFormat savedFormat{};
    int32_t savedCores = 1;
};

TEST_F(OutputPlayback, BuffersAreWholeBlocksSizedByTheCoreCount) {
    struct Row {
        int32_t cores;
        uint32_t rate;
        uint32_t channels;
        uint32_t bytes;
        int32_t tail;
    };
    // At 16 bits, 2048 bytes are 512 stereo frames (one block), 6144 are 1536 stereo frames (three
    // blocks) and 7168 are 3584 mono frames (seven blocks). The tail is a hundredth of the rate:
    // 480 or 441 frames.
    const Row rows[] = {{4, 48000, 2, 2048, 480}, {2, 48000, 2, 6144, 480}, {2, 44100, 1, 7168, 441}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.cores << " cores, " << row.rate << " Hz, " << row.channels << " channels");
        PhysicalCPUCount = row.cores;
        ASSERT_TRUE(MakeOutputFormat(&OutputFormat, row.rate, row.channels, 16));
        mixCalls.clear();
        Begin(0.0f, 10.0f);
        EXPECT_EQ(FakeQueue()->buffers.size(), 3u) << "three buffers were not made";
        EXPECT_EQ(FakeQueue()->buffers[0]->capacity, row.bytes) << "the buffer is not the expected size";
        EXPECT_FLOAT_EQ(PlaybackBufferDuration, static_cast<float>(row.bytes) / static_cast<float>(row.rate));
        ASSERT_EQ(mixCalls.size(), 3u) << "each buffer was not pre-filled by a mix";
        // Two bytes a sample, so the first row gives 2048 / 4 = 512 frames and its three mixes
        // must cover 0 to 512, 512 to 1024 and 1024 to 1536.
        const int32_t frames = static_cast<int32_t>(row.bytes / (2 * row.channels));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(mixCalls[i].start, static_cast<int32_t>(i) * frames) << "a buffer mixed the wrong frames";
            EXPECT_EQ(mixCalls[i].end, static_cast<int32_t>(i + 1) * frames);
            EXPECT_EQ(mixCalls[i].tail, row.tail) << "the 10 ms tail is wrong";
            EXPECT_EQ(mixCalls[i].waitFlag, 0) << "the priming flag reached the mixer";
        }
        EXPECT_EQ(FakeQueue()->played.size(), 3u) << "the pre-filled buffers were not enqueued";
        EXPECT_FALSE(FakeQueue()->asyncStopAsked) << "a long range stopped early";
        CurrentPlayback->DisposeQueue();
        delete CurrentPlayback;
        CurrentPlayback = nullptr;
    }
}

TEST_F(OutputPlayback, ARangeEndingInsideABufferPlaysItsRestThenSilenceAndStops) {
    PhysicalCPUCount = 2;  // 1536 frames a buffer: three blocks
    // Four blocks are 2048 frames: the first buffer takes 1536, and the second holds the last 512
    // followed by 1024 frames of silence.
    Begin(0.0f, 4 * kBlockSeconds);
    ASSERT_EQ(FakeQueue()->played.size(), 2u) << "the range of four blocks did not take two buffers";
    const std::vector<int16_t>& last = FakeQueue()->played[1];
    ASSERT_EQ(last.size(), 1536u * 2);
    EXPECT_EQ(last[0], 1536 % 1000) << "the last buffer does not go on from the first";
    // Samples are interleaved, so 511 * 2 + 1 is the right channel of frame 511, the last one
    // rendered; frame 2047 of the range gives 1047.
    EXPECT_EQ(last[511 * 2 + 1], (1536 + 511) % 1000 + 1000) << "the right channel lost its samples";
    for (size_t i = 512 * 2; i < last.size(); ++i) {
        ASSERT_EQ(last[i], 0) << "the frames after the range's end are not silent (sample " << i << ")";
    }
    EXPECT_TRUE(PlaybackChunkAtEnd) << "the mixer was not told it renders the last blocks";
    EXPECT_TRUE(FakeQueue()->asyncStopAsked) << "the queue was not stopped after the range's end";
    // An asynchronous stop lets the queued buffers play out, while an immediate one would cut off
    // the end of the range.
    EXPECT_FALSE(FakeQueue()->immediateStopAsked) << "the end of the range dropped the queued buffers";
    EXPECT_FALSE(PlaybackActive);
    EXPECT_EQ(FakeQueue()->buffers.size(), 2u) << "a third buffer was made after the end was reached";
}

TEST_F(OutputPlayback, EmptyRangesDoNotPlay) {
    // Built by hand because Begin expects Start to succeed.
    CurrentPlayback = new CWavePlayback;
    EXPECT_FALSE(CurrentPlayback->Start(&OutputFormat, nullptr, false, 2.0f, 2.0f, 0.0f))
        << "a range whose end is its start was played";
    EXPECT_EQ(FakeQueue(), nullptr) << "an empty range made a queue";
    delete CurrentPlayback;
    CurrentPlayback = nullptr;

    // A range shorter than a block renders nothing: no buffer goes out and the playback ends.
    Begin(0.0f, 0.001f);
    // 0.001 s is 48 frames, less than one block. Start accepts the range, and the end is noticed
    // only when the first buffer is to be filled.
    EXPECT_TRUE(FakeQueue()->played.empty()) << "an empty block range was enqueued";
    EXPECT_TRUE(FakeQueue()->asyncStopAsked) << "an empty block range did not end the playback";
}

TEST_F(OutputPlayback, ALoopNeverEndsItself) {
    // The selection and the range passed to Begin are the same two blocks; the assertion below
    // makes sure this counts as a loop before anything is played.
    FepListEntries[fep].selStart = 0.0f;
    FepListEntries[fep].selEnd = 2 * kBlockSeconds;
    PlaybackLoopingOn = true;
    ASSERT_TRUE(DLIsLoopPlayback()) << "the fixture's loop range is not a loop";
    Begin(0.0f, 2 * kBlockSeconds);
    ASSERT_TRUE(CurrentPlayback->Play(true, false));
    EXPECT_EQ(PlayAllBuffers(20), 20) << "a looping playback stopped handing buffers back";
    EXPECT_FALSE(FakeQueue()->asyncStopAsked) << "a looping playback ended itself";
    EXPECT_FALSE(PlaybackChunkAtEnd) << "a loop's blocks were marked as the end";
    // Three buffers are pre-filled and 20 more follow, 23 in all, so the last one starts at block
    // 22. The mixer gets this running position and not one wrapped into the two-block range.
    EXPECT_EQ(mixCalls.back().start, 22 * 512) << "the frame position stopped growing while looping";
}

TEST_F(OutputPlayback, ABusyMixerLeavesBuffersSilentButQueued) {
    // Orders the two threads: 1 means the holder has the mutex, 2 tells it to let go.
    std::atomic<int> phase{0};
    std::thread holder([&phase] {
        WaitForMutex(&PlaybackMixMutex, kWaitForever);
        phase = 1;
        while (phase != 2) std::this_thread::yield();
        ReleaseMutex(&PlaybackMixMutex);
    });
    while (phase != 1) std::this_thread::yield();
    // The mutex is released only after this returns, so the filling must not wait for it; if it
    // did, the test would hang here.
    Begin(0.0f, 10.0f);
    phase = 2;
    // Joined before the next buffer is played, so the mutex is certain to be free by then.
    holder.join();
    EXPECT_TRUE(mixCalls.empty()) << "the mixer was called while its lock was held";
    ASSERT_EQ(FakeQueue()->played.size(), 3u) << "silent buffers were not enqueued";
    for (const std::vector<int16_t>& buffer : FakeQueue()->played) {
        for (int16_t sample : buffer) ASSERT_EQ(sample, 0) << "a buffer was not silent while the mixer was busy";
    }
    EXPECT_TRUE(PlayFrontBuffer());
    EXPECT_EQ(mixCalls.size(), 1u) << "the mixer was not called again once free";
}

TEST_F(OutputPlayback, ATrackThatHasGoneIsNotPlayedOn) {
    Begin(0.0f, 10.0f);
    const size_t enqueued = FakeQueue()->played.size();
    // With no tracks left, PlaybackTrack 0 no longer names an existing one. The count is put back
    // at the end of the test.
    DLNumTracks = 0;
    EXPECT_TRUE(PlayFrontBuffer());
    EXPECT_EQ(FakeQueue()->played.size(), enqueued) << "a buffer of a removed track was enqueued again";
    EXPECT_FALSE(FakeQueue()->asyncStopAsked);
    DLNumTracks = 1;
}

TEST_F(OutputPlayback, SamplesAreClampedTo16Bits) {
    mixConstant = true;
    const struct {
        // The fraction is cut towards zero: rounding would turn 1234.9 into 1235, and rounding
        // down would turn -1234.9 into -1235.
        float value;
        int16_t expected;
    } rows[] = {{40000.0f, 32767}, {-40000.0f, -32768}, {1234.9f, 1234}, {-1234.9f, -1234}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // Set before Begin, because the buffers are mixed while it pre-fills them.
        mixValue = row.value;
        Begin(0.0f, 10.0f);
        EXPECT_EQ(FakeQueue()->played[0][0], row.expected) << "the left sample was not clamped and truncated";
        EXPECT_EQ(FakeQueue()->played[0][1], row.expected) << "the right sample was not clamped and truncated";
        CurrentPlayback->DisposeQueue();
        delete CurrentPlayback;
        CurrentPlayback = nullptr;
    }
}

TEST_F(OutputPlayback, AFailedDeviceNamesTheDawOnlyForAFepFromThePlugIn) {
    // Covers the fixture's queue with one whose device fails, until the end of this test.
    FakeOutputQueueScope failing(true);
    // A local player and not CurrentPlayback, so TearDown has nothing to delete.
    CWavePlayback player;
    EXPECT_FALSE(player.Start(&OutputFormat, nullptr, false, 0.0f, 1.0f, 0.0f)) << "a failed device started";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a message was shown for an ordinary Fep";

    // The prefix in the name is what sets this Fep apart from the ordinary one; the same failure
    // now has to show a message.
    const int32_t plugIn = AddFep(u"[From FepLink] Take", 0);
    CurrentFep = plugIn;
    EXPECT_FALSE(player.Start(&OutputFormat, nullptr, false, 0.0f, 1.0f, 0.0f));
    ASSERT_EQ(ShownMessageCount(), 1u) << "the plug-in's Fep got no message";
    EXPECT_EQ(LastShownMessage(),
              u"Device could not begin playback.\n\nPlease check your DAW is set to release the audio device when in "
              u"background, or try selecting an alternative playback device from Korvo>Preferences...");
    CurrentFep = fep;
}

TEST_F(OutputPlayback, TheQueuesStopReportRunsTheCleanUpAndKeepsAPendingRestart) {
    Begin(0.0f, 10.0f);
    ASSERT_TRUE(CurrentPlayback->Play(true, false));
    EXPECT_TRUE(PlaybackActive) << "a started playback is not active";
    EXPECT_EQ(PlaybackTimeCache, 0.0f) << "the time cache does not hold the start time";
    // Stop only asks the queue to end and marks the playback inactive. The player itself lives on
    // until the queue reports that it has stopped.
    EXPECT_TRUE(CurrentPlayback->Stop());
    EXPECT_TRUE(FakeQueue()->immediateStopAsked) << "a stop did not stop the queue at once";
    EXPECT_FALSE(PlaybackActive) << "a stopped playback is still active";
    EXPECT_EQ(PlaybackTimeCache, kNoPlaybackTime);

    // Set between the stop and the queue's report, as when a new start is asked for while the old
    // playback is still ending.
    PlaybackRestartTime = 2.5f;
    // The report triggers the clean-up, which deletes the player, so CurrentPlayback must not be
    // used after this.
    ReportQueueStopped();
    EXPECT_EQ(CurrentPlayback, nullptr) << "the clean-up did not delete the player";
    EXPECT_TRUE(FakeQueue()->disposed) << "the clean-up did not dispose the queue";
    EXPECT_EQ(PlaybackRestartTime, 2.5f) << "a restart asked for during the stop was lost";
    EXPECT_EQ(PlaybackListenerFlag, 0) << "the listener flag stayed raised";
}

}  // namespace
