// The SDL output queue (see output_queue.h). SDL's audio thread copies the enqueued buffers out under
// the device lock, counts the frames it played and wakes the queue's task for each buffer it finished;
// the task hands finished buffers back to the callback and reports the end of running to the listener.
// The queue's fields other than the atomics are guarded by the SDL device lock.
#include "audio_io/playback/output_queue.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr int kMaxBuffers = 3;

}  // namespace

struct OutputQueue {
    OutputQueueFormat format{};
    OutputQueueCallback callback = nullptr;
    void* callbackData = nullptr;
    OutputQueueListener listener = nullptr;
    void* listenerData = nullptr;
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;  // SDL_INIT_AUDIO taken by this queue
    OutputQueueBuffer buffers[kMaxBuffers]{};
    int bufferCount = 0;
    // Played in order from the front; offset: bytes of the front buffer already copied out.
    OutputQueueBuffer* queued[kMaxBuffers]{};
    int queuedCount = 0;
    uint32_t frontOffset = 0;
    // Finished buffers waiting for the task to hand them to the callback.
    OutputQueueBuffer* finished[kMaxBuffers]{};
    int finishedCount = 0;
    bool drainThenReport = false;  // an asynchronous stop waits for the queued buffers
    bool reportPending = false;    // the task calls the listener next
    std::atomic<bool> running{false};
    std::atomic<uint64_t> framesPlayed{0};
    std::atomic<bool> quit{false};
    bool disposedOnTask = false;  // the task frees the queue on its way out
    SDL_sem* wake = nullptr;
    std::thread task;
};

namespace {

void Lock(OutputQueue* q) {
    if (q->device != 0) SDL_LockAudioDevice(q->device);
}
void Unlock(OutputQueue* q) {
    if (q->device != 0) SDL_UnlockAudioDevice(q->device);
}

// SDL's audio thread: copy queued bytes out, silence for the rest.
void SdlFill(void* userdata, Uint8* stream, int length) {
    OutputQueue* q = static_cast<OutputQueue*>(userdata);
    int written = 0;
    bool woke = false;
    while (written < length && q->queuedCount > 0) {
        OutputQueueBuffer* front = q->queued[0];
        const uint32_t left = front->size - q->frontOffset;
        const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(length - written));
        std::memcpy(stream + written, front->data + q->frontOffset, n);
        written += static_cast<int>(n);
        q->frontOffset += n;
        if (q->frontOffset >= front->size) {
            for (int i = 1; i < q->queuedCount; ++i) q->queued[i - 1] = q->queued[i];
            --q->queuedCount;
            q->frontOffset = 0;
            if (q->finishedCount < kMaxBuffers) q->finished[q->finishedCount++] = front;
            woke = true;
        }
    }
    if (written < length) std::memset(stream + written, 0, static_cast<size_t>(length - written));
    if (q->running && q->format.bytesPerFrame > 0) q->framesPlayed += static_cast<uint64_t>(written) / q->format.bytesPerFrame;
    if (q->drainThenReport && q->queuedCount == 0 && q->running) {
        q->running = false;
        q->drainThenReport = false;
        q->reportPending = true;
        woke = true;
    }
    if (woke) SDL_SemPost(q->wake);
}

// The queue's task: hands finished buffers to the callback and reports the end of running.
void QueueTask(OutputQueue* q) {
    while (!q->quit) {
        SDL_SemWaitTimeout(q->wake, 20);
        if (q->quit) break;
        OutputQueueBuffer* done[kMaxBuffers];
        int doneCount = 0;
        bool report = false;
        Lock(q);
        doneCount = q->finishedCount;
        for (int i = 0; i < doneCount; ++i) done[i] = q->finished[i];
        q->finishedCount = 0;
        report = q->reportPending;
        q->reportPending = false;
        Unlock(q);
        if (report) {
            if (q->device != 0) SDL_PauseAudioDevice(q->device, 1);
            if (q->listener != nullptr) q->listener(q->listenerData, q);
            continue;
        }
        for (int i = 0; i < doneCount && !q->quit && q->running; ++i) q->callback(q->callbackData, q, done[i]);
    }
    // A disposal from this task's own callback or listener leaves the freeing to the task.
    if (q->disposedOnTask) {
        q->task.detach();
        SDL_DestroySemaphore(q->wake);
        delete q;
    }
}

// True when SDL lists an output device of that name (some drivers would take any name as a file).
bool OutputDeviceListed(const char* name) {
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* listed = SDL_GetAudioDeviceName(i, 0);
        if (listed != nullptr && std::strcmp(listed, name) == 0) return true;
    }
    return false;
}

OutputQueue* Create(const OutputQueueFormat& format, OutputQueueCallback callback, void* data) {
    if (format.sampleRate <= 0.0 || format.channels == 0 || format.bytesPerFrame == 0) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    OutputQueue* q = new OutputQueue;
    q->audioStarted = true;
    q->format = format;
    q->callback = callback;
    q->callbackData = data;
    q->wake = SDL_CreateSemaphore(0);
    if (q->wake == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete q;
        return nullptr;
    }
    q->task = std::thread(QueueTask, q);
    return q;
}

bool SetDevice(OutputQueue* q, const char* deviceName) {
    if (q->device != 0) {
        SDL_CloseAudioDevice(q->device);
        q->device = 0;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(q->format.sampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(q->format.channels);
    wanted.samples = 512;
    wanted.callback = SdlFill;
    wanted.userdata = q;
    const char* name = deviceName != nullptr && deviceName[0] != '\0' ? deviceName : nullptr;
    if (name != nullptr && !OutputDeviceListed(name)) return false;
    q->device = SDL_OpenAudioDevice(name, 0, &wanted, nullptr, 0);
    return q->device != 0;
}

OutputQueueBuffer* AllocateBuffer(OutputQueue* q, uint32_t bytes) {
    if (q->bufferCount >= kMaxBuffers || bytes == 0) return nullptr;
    OutputQueueBuffer* b = &q->buffers[q->bufferCount];
    b->data = new (std::nothrow) uint8_t[bytes];
    if (b->data == nullptr) return nullptr;
    b->capacity = bytes;
    b->size = 0;
    ++q->bufferCount;
    return b;
}

bool Enqueue(OutputQueue* q, OutputQueueBuffer* b) {
    if (q->device == 0 || b->size == 0 || b->size > b->capacity) return false;
    Lock(q);
    const bool room = q->queuedCount < kMaxBuffers;
    if (room) q->queued[q->queuedCount++] = b;
    Unlock(q);
    return room;
}

bool Prime(OutputQueue* q) { return q->device != 0; }

bool Start(OutputQueue* q) {
    if (q->device == 0) return false;
    // An asynchronous stop asked before the start (a range that fits in the pre-filled buffers) stays
    // asked: the queue plays what it holds, then reports.
    Lock(q);
    q->reportPending = false;
    q->running = true;
    Unlock(q);
    SDL_PauseAudioDevice(q->device, 0);
    return true;
}

bool Pause(OutputQueue* q) {
    if (q->device == 0) return false;
    SDL_PauseAudioDevice(q->device, 1);
    q->running = false;
    return true;
}

bool Stop(OutputQueue* q, bool immediate) {
    if (q->device == 0) return false;
    Lock(q);
    if (immediate) {
        const bool wasRunning = q->running.exchange(false);
        q->queuedCount = 0;
        q->finishedCount = 0;
        q->frontOffset = 0;
        q->drainThenReport = false;
        // A report SDL's thread made due when the queue played out stays due: the task may not have
        // taken it yet, and the listener's clean-up of the player hangs on it.
        q->reportPending = q->reportPending || wasRunning;
    } else {
        q->drainThenReport = true;
    }
    Unlock(q);
    if (immediate) SDL_PauseAudioDevice(q->device, 1);
    SDL_SemPost(q->wake);
    return true;
}

void Dispose(OutputQueue* q) {
    if (q == nullptr) return;
    q->running = false;
    q->quit = true;
    const bool onTask = q->task.get_id() == std::this_thread::get_id();
    if (!onTask) {
        SDL_SemPost(q->wake);
        q->task.join();
    }
    if (q->device != 0) SDL_CloseAudioDevice(q->device);
    q->device = 0;
    for (int i = 0; i < q->bufferCount; ++i) delete[] q->buffers[i].data;
    q->bufferCount = 0;
    if (q->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (onTask) {
        q->disposedOnTask = true;  // the task frees the queue on its way out
        return;
    }
    SDL_DestroySemaphore(q->wake);
    delete q;
}

double SampleTime(OutputQueue* q) { return static_cast<double>(q->framesPlayed.load()); }

bool IsRunning(OutputQueue* q) { return q->running; }

bool SetListener(OutputQueue* q, OutputQueueListener listener, void* data) {
    Lock(q);
    q->listener = listener;
    q->listenerData = data;
    Unlock(q);
    return true;
}

const OutputQueueProvider kSdlProvider = {Create, SetDevice, AllocateBuffer, Enqueue, Prime, Start,
                                          Pause,  Stop,      Dispose,        SampleTime, IsRunning, SetListener};

std::atomic<const OutputQueueProvider*> installedProvider{nullptr};

}  // namespace

const OutputQueueProvider& SdlOutputQueues() { return kSdlProvider; }

const OutputQueueProvider& OutputQueues() {
    const OutputQueueProvider* p = installedProvider.load();
    return p != nullptr ? *p : kSdlProvider;
}

const OutputQueueProvider* SetOutputQueueProvider(const OutputQueueProvider* provider) {
    return installedProvider.exchange(provider);
}
