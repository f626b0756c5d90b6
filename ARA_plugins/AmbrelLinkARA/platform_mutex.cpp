// FepLink's recursive mutex with a time-out; see platform_mutex.h. The mutexes are error-checking recursive
// POSIX mutexes made on first lock; time is measured on the steady clock in whole milliseconds.
#include "platform_mutex.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform_tasks.h"

namespace {

pthread_mutex_t* NewRecursiveMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t* mutex = new pthread_mutex_t;
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    return mutex;
}

pthread_mutex_t* MutexOf(MutexHandle* handle) {
    pthread_mutex_t* mutex = handle->load();
    if (mutex != nullptr) {
        return mutex;
    }
    pthread_mutex_t* made = NewRecursiveMutex();
    if (handle->compare_exchange_strong(mutex, made)) {
        return made;
    }
    pthread_mutex_destroy(made);
    delete made;
    return mutex;
}

}  // namespace

int LockMutexHandle(MutexHandle* handle, int timeoutMs) {
    pthread_mutex_t* mutex = MutexOf(handle);
    if (timeoutMs == kLockWaitForever) {
        pthread_mutex_lock(mutex);
        return 0;
    }
    // The deadline is kept on the steady clock itself: a count of whole milliseconds could end the wait
    // up to a millisecond before its time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pthread_mutex_trylock(mutex) != 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return kLockTimedOut;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                                  std::chrono::milliseconds(10)));
    }
    return 0;
}

bool UnlockMutexHandle(MutexHandle* handle) {
    pthread_mutex_t* mutex = handle->load();
    return mutex != nullptr && pthread_mutex_unlock(mutex) == 0;
}

void DestroyMutexHandle(MutexHandle* handle) {
    pthread_mutex_t* mutex = handle->exchange(nullptr);
    if (mutex != nullptr) {
        pthread_mutex_destroy(mutex);
        delete mutex;
    }
}
