// Test threads for the mutex tests: run a body on another thread, or keep a mutex held on one.
#pragma once

#include <cstdint>
#include <future>
#include <thread>

#include "platform/mutex.h"

// Runs body on a fresh thread and waits for it to finish.
template <typename Body>
inline void RunOnOtherThread(Body body) {
    std::thread worker(body);
    worker.join();
}

// What another thread's zero time-out wait answers right now (it lets go again at once).
inline int32_t OtherThreadTry(MutexHandle* handle) {
    int32_t result = -1;
    RunOnOtherThread([&] {
        result = WaitForMutex(handle, 0);
        if (result == 0) {
            ReleaseMutex(handle);
        }
    });
    return result;
}

// A thread that takes a mutex, keeps it until asked, then releases it and ends.
class MutexHolder {
public:
    explicit MutexHolder(MutexHandle* handle) : handle(handle) {
        std::future<int32_t> takenResult = taken.get_future();
        thread = std::thread([this] {
            taken.set_value(WaitForMutex(this->handle, kWaitForever));
            letGo.get_future().wait();
            releaseResult = ReleaseMutex(this->handle);
        });
        waitResult = takenResult.get();
    }
    ~MutexHolder() { Finish(); }

    // Asks the holder to release and waits until it has. Returns ReleaseMutex's answer.
    int32_t Finish() {
        if (thread.joinable()) {
            letGo.set_value();
            thread.join();
        }
        return releaseResult;
    }
    int32_t WaitResult() const { return waitResult; }

private:
    MutexHandle* handle;
    std::promise<int32_t> taken;
    std::promise<void> letGo;
    std::thread thread;
    int32_t waitResult = -1;
    int32_t releaseResult = -1;
};
