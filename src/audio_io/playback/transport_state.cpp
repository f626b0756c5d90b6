// Transport state globals (see transport_state.h); the end-of-playback flag starts at 0. Relies on
// document/selection/edit_lock.h for EditMutex and platform/task.h for the main task.
#include "audio_io/playback/transport_state.h"

#include "document/selection/edit_lock.h"
#include "platform/task.h"

std::atomic<uint8_t> PlaybackListenerFlag{0};
MutexHandle PlaybackRestartMutex = nullptr;

bool EditMutexWaitRefused(MutexHandle mutex) {
    return mutex != nullptr && mutex == EditMutex &&
           PlaybackListenerFlag.load(std::memory_order_relaxed) != 0 && !IsMainTask();
}
