// A fake output queue for the player's tests: buffers the test hands back to the callback one at a
// time, the bytes enqueued, when it started, the stops asked for, and an is-running report delivered on
// the test's thread. Installed by FakeOutputQueueScope for one test; one queue at a time; test thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "audio_io/playback/output_queue.h"

struct FakeQueueRecord {
    OutputQueueFormat format{};
    OutputQueueCallback callback = nullptr;
    void* callbackData = nullptr;
    OutputQueueListener listener = nullptr;
    void* listenerData = nullptr;
    std::string device;
    bool deviceFails = false;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<std::unique_ptr<OutputQueueBuffer>> buffers;
    std::deque<OutputQueueBuffer*> queued;
    std::vector<std::vector<int16_t>> played;  // every enqueued buffer's samples, in order
    bool running = false;
    bool asyncStopAsked = false;
    bool immediateStopAsked = false;
    bool disposed = false;
    double sampleTime = 0.0;
    std::chrono::steady_clock::time_point startedAt{};  // the clock reading of the last start
};

// The state of the installed fake (null when none is installed).
FakeQueueRecord* FakeQueue();

// Installs the fake provider for its lifetime; deviceFails makes setting a device fail.
class FakeOutputQueueScope {
public:
    explicit FakeOutputQueueScope(bool deviceFails = false);
    ~FakeOutputQueueScope();
    FakeOutputQueueScope(const FakeOutputQueueScope&) = delete;
    FakeOutputQueueScope& operator=(const FakeOutputQueueScope&) = delete;

private:
    const OutputQueueProvider* previous;
};

// Plays the front buffer: hands it back to the callback. False when nothing is queued.
bool PlayFrontBuffer();
// Plays buffers until the queue is empty or `limit` buffers have played; returns how many played.
int PlayAllBuffers(int limit);
// Reports the end of running to the listener, as the queue does after a stop.
void ReportQueueStopped();
