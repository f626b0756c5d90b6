// The output playback object: CWavePlayback plays one track, or a range of it, through an output queue
// (output_queue.h). The queue's task calls the output callback for each buffer; the callback asks the
// mixer for whole 512-frame render blocks under a try of PlaybackMixMutex, clamps them to 16-bit
// interleaved samples and enqueues the buffer, or leaves it silent when the mixer is busy. At most one
// object exists (CurrentPlayback, kept by the transport under PlaybackRestartMutex). The object's state
// and the playback globals (playback_state.h) change under PlaybackStateMutex; the callback waits for
// it 10 ms at a time and gives up once the running flag is clear. Main thread and the queue's task.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "audio_io/playback/output_queue.h"
#include "document/wave/wave_format.h"
#include "platform/mutex.h"

struct NoteSet;

// Frames of one render block; block and frame positions of a playback count in these.
constexpr int32_t PlaybackBlockFrames = 512;
// The end block of a playback without end.
constexpr int32_t kPlaybackNoEndBlock = 0x40000000;

// Guards each player's state, running flag, queue handle and end block, and the playback globals.
// Created with its rank by the start-up routine of the global locks.
extern MutexHandle PlaybackStateMutex;
// Tried (never waited for) by the output callback around each mixer call.
extern MutexHandle PlaybackMixMutex;

// Block conversions at the playback rate r (OutputFormat's): n = trunc(r x t + 0.5) as 64 bits.
// PlaybackTimeToBlock: n / 512. PlaybackTimeToBlockOffset: n - (n / 512) x 512 (negative for negative
// times). PlaybackFramesToBlocks: n / 512.
int32_t PlaybackTimeToBlock(double seconds);
int32_t PlaybackTimeToBlockOffset(double seconds);
int32_t PlaybackFramesToBlocks(int64_t frames);

class CWavePlayback {
public:
    // All fields zero, state -1; clears PlaybackActive and PlaybackActiveSource, PlaybackTimeCache idle.
    CWavePlayback();
    // Does not dispose the queue: DisposeQueue first.
    virtual ~CWavePlayback();
    CWavePlayback(const CWavePlayback&) = delete;
    CWavePlayback& operator=(const CWavePlayback&) = delete;

    // Creates the queue for the range [startTime - leadIn, endTime) of the source's track (null source:
    // PlaybackTrack) and sets its device ("DL Output Audio Device", else the default). Seconds; a
    // negative start plays from the track start, a negative end to the end. False for an empty range,
    // an invalid track, or a queue or device that fails (with the device messages). Main thread.
    bool Start(const WaveFormat* format, const NoteSet* source, bool singleTrack, float startTime,
               float endTime, float leadIn);
    // The stream format from a PCM wave format: its rate and channels, always 16-bit samples.
    void SetFormat(const WaveFormat* format);
    // Sets the running flag, sizes the three buffers, pre-fills them through the callback and installs
    // the is-running listener. False for an invalid track or a buffer that cannot be made.
    bool AllocateBuffers();
    // start false: Stop(). Else primes the queue and (without holdForVideo) starts it.
    bool Play(bool start, bool holdForVideo);
    bool StartQueue();
    // Stops the queue at once; the queue's listener then reports the end. True when already stopped.
    bool Stop();
    bool Pause();
    // Disposes the queue without a report; always true.
    bool DisposeQueue();
    // Moves the end of the range (negative: the track duration); clears the loop flag when looping ended.
    void SetEnd(float endTime);
    // Seconds of track time now playing; kNoPlaybackTime unless playing.
    float CurrentTime();
    bool IsPlaying() const { return state == 1; }
    const NoteSet* Source() const { return source; }
    int32_t PlayingTrackIndex() const;

    // The queue's callbacks (public so that the queue layer and tests reach them).
    static void OutputCallback(void* object, OutputQueue* queue, OutputQueueBuffer* buffer);
    static void IsRunningListener(void* object, OutputQueue* queue);

    // The thread that made the player (the transport's) and whether a disposal has claimed it; the
    // claim is written under PlaybackRestartMutex (see DLDisposePlayback).
    std::thread::id maker = std::this_thread::get_id();
    bool disposing = false;

private:
    int32_t ResolvedTrack() const;

    OutputQueueFormat streamFormat{};
    OutputQueue* queue = nullptr;
    OutputQueueBuffer* buffers[3] = {};
    uint32_t framePosition = 0;
    uint32_t bufferSize = 0;
    const NoteSet* source = nullptr;
    bool singleTrack = false;
    int32_t startBlock = 0;
    int32_t endBlock = 0;
    int32_t startOffset = 0;
    std::atomic<bool> running{false};
    int32_t state = -1;  // -1 new, 1 playing, 2 paused, 3 stopped
    bool priming = false;
    float startTime = 0.0f;
    bool loop = false;
    // The planar mix buffer, sized with the queue buffers so that the callback never allocates.
    float* planar = nullptr;
    uint32_t planarFrames = 0;  // frames a channel holds (buffer frames + tail)
    uint32_t planarChannels = 0;
};

// The one player or null; written by the transport under PlaybackRestartMutex.
extern CWavePlayback* CurrentPlayback;

// The mixer the output callback calls (DLRenderMix's arguments and result). Tests install their own.
struct RenderChunk;
using PlaybackMixer = int32_t (*)(float* const* out, int32_t start, int32_t end, uint32_t channels,
                                  const NoteSet* source, bool fromPlayback, bool singleTrack, int32_t track,
                                  RenderChunk* chunk, uint8_t waitFlag, int32_t tail, uint32_t t0);
// Installs the callback's mixer (null: DLRenderMix) and returns the one it replaces. Before a playback.
PlaybackMixer SetPlaybackMixer(PlaybackMixer mixer);

// Sets the process's scheduling priority to -1 (a failure is ignored).
void RaiseProcessPriority();
