// The fake output queue (see fake_output_queue.h).
#include "audio_io/fake_output_queue.h"

#include <cstring>

namespace {

// Implements the provider's functions over one heap-allocated record, so a test can see what was
// asked of the queue and decide when a buffer finishes. Create replaces the record, Enqueue
// appends to its queue, and PlayFrontBuffer hands buffers back through the stored callback.
// Functions that read or write the record use it unchecked, so a queue must be created first.
FakeQueueRecord* record = nullptr;
bool nextDeviceFails = false;
OutputQueue* const kFakeHandle = reinterpret_cast<OutputQueue*>(0x1234);

OutputQueue* Create(const OutputQueueFormat& format, OutputQueueCallback callback, void* data) {
    // A second queue frees the first one's sample storage, so its buffer pointers must no longer
    // be used.
    delete record;
    record = new FakeQueueRecord;
    record->format = format;
    record->callback = callback;
    record->callbackData = data;
    record->deviceFails = nextDeviceFails;
    return kFakeHandle;
}
bool SetDevice(OutputQueue*, const char* name) {
    record->device = name;
    return !record->deviceFails;
}
OutputQueueBuffer* Allocate(OutputQueue*, uint32_t bytes) {
    record->storage.emplace_back(new uint8_t[bytes]);
    auto buffer = std::make_unique<OutputQueueBuffer>();
    buffer->data = record->storage.back().get();
    buffer->capacity = bytes;
    buffer->size = 0;
    // Held through unique_ptr, so the raw pointers handed out stay valid as the vectors grow.
    record->buffers.push_back(std::move(buffer));
    return record->buffers.back().get();
}
bool Enqueue(OutputQueue*, OutputQueueBuffer* buffer) {
    record->queued.push_back(buffer);
    // The size is in bytes and must be even: 8 bytes give 4 samples. Copied now, as the callback
    // may refill the buffer.
    std::vector<int16_t> samples(buffer->size / 2);
    std::memcpy(samples.data(), buffer->data, buffer->size);
    record->played.push_back(std::move(samples));
    return true;
}
bool Prime(OutputQueue*) { return true; }
bool Start(OutputQueue*) {
    record->startedAt = std::chrono::steady_clock::now();
    record->running = true;
    return true;
}
bool Pause(OutputQueue*) {
    record->running = false;
    return true;
}
bool Stop(OutputQueue*, bool immediate) {
    // Neither stop clears `running`; the test does that through ReportQueueStopped.
    if (immediate) {
        record->immediateStopAsked = true;
        record->queued.clear();
    } else {
        record->asyncStopAsked = true;
    }
    return true;
}
void Dispose(OutputQueue*) {
    record->disposed = true;
    record->running = false;
}
double SampleTime(OutputQueue*) { return record->sampleTime; }
bool IsRunning(OutputQueue*) { return record->running; }
bool SetListener(OutputQueue*, OutputQueueListener listener, void* data) {
    record->listener = listener;
    record->listenerData = data;
    return true;
}

const OutputQueueProvider kFake = {Create, SetDevice, Allocate, Enqueue, Prime, Start,
                                   Pause,  Stop,      Dispose,  SampleTime, IsRunning, SetListener};

}  // namespace

FakeQueueRecord* FakeQueue() { return record; }

FakeOutputQueueScope::FakeOutputQueueScope(bool deviceFails) : previous(SetOutputQueueProvider(&kFake)) {
    nextDeviceFails = deviceFails;
}

FakeOutputQueueScope::~FakeOutputQueueScope() {
    SetOutputQueueProvider(previous);
    delete record;
    record = nullptr;
}

bool PlayFrontBuffer() {
    if (record == nullptr || record->queued.empty()) return false;
    OutputQueueBuffer* buffer = record->queued.front();
    // Popped before the callback, which may enqueue the same buffer again at the back.
    record->queued.pop_front();
    record->callback(record->callbackData, kFakeHandle, buffer);
    return true;
}

// The limit ends the loop when the callback refills on each call.
int PlayAllBuffers(int limit) {
    int count = 0;
    while (count < limit && PlayFrontBuffer()) ++count;
    return count;
}

void ReportQueueStopped() {
    record->running = false;
    if (record->listener != nullptr) record->listener(record->listenerData, kFakeHandle);
}
