// Threads and counts for the lock tests: a thread that holds a mutex until asked, a one-shot try from
// another thread, how often the calling thread holds a mutex, and a fixture that opens a FepScript
// call the way the scripting host does, so that the held-lock stack acts (a native command keeps its
// locks).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <thread>

#include "document/selection/edit_lock.h"
#include "document/held_lock_stack.h"
#include "document/render_cache_lock.h"
#include "platform/mutex.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "storage/fep_list_locks.h"

// A thread that takes a mutex, keeps it until Finish (or destruction), then lets go and ends.
class LockHolderThread {
public:
    explicit LockHolderThread(MutexHandle* handle) : handle(handle) {
        std::future<int32_t> taken = takenResult.get_future();
        thread = std::thread([this] {
            takenResult.set_value(WaitForMutex(this->handle, kWaitForever));
            letGo.get_future().wait();
            ReleaseMutex(this->handle);
        });
        waitResult = taken.get();
    }
    ~LockHolderThread() { Finish(); }
    LockHolderThread(const LockHolderThread&) = delete;
    LockHolderThread& operator=(const LockHolderThread&) = delete;

    void Finish() {
        if (thread.joinable()) {
            letGo.set_value();
            thread.join();
        }
    }
    int32_t WaitResult() const { return waitResult; }

private:
    MutexHandle* handle;
    std::promise<int32_t> takenResult;
    std::promise<void> letGo;
    std::thread thread;
    int32_t waitResult = -1;
};

// What another thread's zero time-out try on the mutex answers now (it lets go again at once).
inline int32_t TryFromOtherThread(MutexHandle* handle) {
    int32_t result = -1;
    std::thread worker([&] {
        result = WaitForMutex(handle, 0);
        if (result == 0) {
            ReleaseMutex(handle);
        }
    });
    worker.join();
    return result;
}

// Lets go of every hold the calling thread has on the mutex; returns how many there were.
inline int32_t ReleaseAll(MutexHandle* handle) {
    int32_t count = 0;
    while (ReleaseMutex(handle) != 0) {
        ++count;
    }
    return count;
}

// How many times the calling thread holds one of the four global locks. All four are let go of
// completely, counting, and taken back as often in the lock order, so the holds are unchanged
// afterwards and debug builds see no wait out of order.
inline int32_t HoldCount(MutexHandle* handle) {
    MutexHandle* const inLockOrder[] = {&DocumentsMutex, &FepListMutex, &EditMutex, &RenderCacheMutex};
    int32_t counts[4] = {};
    for (int which = 0; which < 4; ++which) {
        counts[which] = ReleaseAll(inLockOrder[which]);
    }
    int32_t asked = 0;
    for (int which = 0; which < 4; ++which) {
        for (int32_t again = 0; again < counts[which]; ++again) {
            WaitForMutex(inLockOrder[which], kWaitForever);
        }
        if (inLockOrder[which] == handle) {
            asked = counts[which];
        }
    }
    return asked;
}

// Opens FepScript calls on the four locks of the held-lock stack, which the test program's start-up
// made with their ranks. Every test ends holding none of them and with no call open.
class GlobalLocksFixture : public testing::Test {
protected:
    void TearDown() override {
        // A failed test may have left frames: take them back so the next test starts with none.
        if (callsOpen == 0 && HeldLockStackDepth() > 0) {
            EnterScriptCall();
        }
        while (HeldLockStackDepth() > 0) {
            RestoreHeldLocks();
        }
        while (callsOpen > 0) {
            LeaveScriptCall();
        }
        for (MutexHandle* handle : {&FepListMutex, &DocumentsMutex, &RenderCacheMutex, &EditMutex}) {
            ReleaseAll(handle);
        }
    }

    void EnterScriptCall() {
        EnterScriptContext(&script, nullptr, false);
        ++callsOpen;
    }
    void LeaveScriptCall() {
        LeaveScriptContext(&script, 0, false, false, false, false);
        --callsOpen;
    }

private:
    QDFepScript script{7, kFepScriptRunning};
    int callsOpen = 0;
};
