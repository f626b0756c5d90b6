// The output queue: a layer over SDL2 audio shaped like the output queue the player expects. A queue
// holds up to three buffers; the player fills them in its callback and enqueues them; the queue plays
// them in order and hands each played buffer back to the callback. Stopping is immediate (queued
// buffers dropped, then "not running" reported) or asynchronous (queued buffers play out, then the
// report). The callback and the is-running listener run on the queue's own task, never on SDL's audio
// thread, which only copies queued buffers out and plays silence when there are none. The operations
// go through a provider table so that tests can drive a queue of their own. Any thread.
#pragma once

#include <cstdint>

struct OutputQueue;

// One buffer of interleaved samples owned by its queue; size is the byte count to play.
struct OutputQueueBuffer {
    uint8_t* data;
    uint32_t capacity;
    uint32_t size;
};

// The stream: sample rate, channels, bytes of one frame (16-bit samples: 2 x channels).
struct OutputQueueFormat {
    double sampleRate;
    uint32_t channels;
    uint32_t bytesPerFrame;
};

// Called on the queue's task with a buffer that has played (or, from the player itself, with one to
// pre-fill); the callee fills and enqueues it or lets it go.
using OutputQueueCallback = void (*)(void* data, OutputQueue* queue, OutputQueueBuffer* buffer);
// Called on the queue's task when the queue stops running (after an immediate stop, or when an
// asynchronous stop has played out). Never called for a disposal.
using OutputQueueListener = void (*)(void* data, OutputQueue* queue);

struct OutputQueueProvider {
    // A new queue of the format; null on failure. Nothing plays until a device is set and it starts.
    OutputQueue* (*create)(const OutputQueueFormat& format, OutputQueueCallback callback, void* data);
    // Opens the output device of that name (UTF-8, one SDL lists; empty: the default). False when it
    // cannot.
    bool (*setDevice)(OutputQueue* queue, const char* deviceName);
    // One more buffer of the given bytes (at most three a queue); null on failure.
    OutputQueueBuffer* (*allocateBuffer)(OutputQueue* queue, uint32_t bytes);
    bool (*enqueue)(OutputQueue* queue, OutputQueueBuffer* buffer);
    // Makes the enqueued buffers ready to play at once.
    bool (*prime)(OutputQueue* queue);
    bool (*start)(OutputQueue* queue);
    bool (*pause)(OutputQueue* queue);
    // immediate: drops what is queued and reports at once; else plays out what is queued, then reports.
    bool (*stop)(OutputQueue* queue, bool immediate);
    // Closes the device and frees the queue without a report. Callable from the queue's own callback
    // or listener (the task then ends by itself).
    void (*dispose)(OutputQueue* queue);
    // Frames played since the start.
    double (*sampleTime)(OutputQueue* queue);
    bool (*isRunning)(OutputQueue* queue);
    bool (*setListener)(OutputQueue* queue, OutputQueueListener listener, void* data);
};

// The provider in use: the SDL queue unless a test installed its own.
const OutputQueueProvider& OutputQueues();

// Installs a provider (null: back to the SDL queue) and returns the one it replaces. Tests only, before
// any queue exists.
const OutputQueueProvider* SetOutputQueueProvider(const OutputQueueProvider* provider);

// The SDL provider itself.
const OutputQueueProvider& SdlOutputQueues();
