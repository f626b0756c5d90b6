// Recursive mutexes over POSIX recursive mutexes, the timed wait, and the lock-order bookkeeping.
// Each mutex records its owning thread and hold count (written only by the owner), so a release by a
// thread that does not hold it is refused before it reaches the system: a refused wait's release is
// skipped, but a real hold is still let go. Each thread keeps a short list of the ranked mutexes it
// holds for the lock-order check. Relies on task.h for the main task, the tick clock and sleeping;
// the installed wait refusal is read without locking (it is set before other threads start).
#include "platform/mutex.h"

#include <execinfo.h>
#include <pthread.h>

#include <atomic>
#include <cassert>
#include <cstdio>
#include <new>


struct RecursiveMutex {
    pthread_mutex_t mutex;
    int32_t rank = kLockRankNone;
    // The thread that holds the mutex and how many times; only the owner writes them, so a thread
    // that reads its own id in owner knows it holds the mutex, whatever other threads do.
    std::atomic<pthread_t> owner{0};
    int32_t holdCount = 0;
};

namespace {

// Polling waits sleep this long between tries, so a timed wait never spins.
constexpr int32_t kPollIntervalMs = 10;
// More ranked mutexes than any thread holds at once (the whole lock table has nineteen).
constexpr int kMaxHeldPerThread = 32;

// The ranked mutexes this thread holds, for the lock-order check. Unranked mutexes are not listed.
thread_local RecursiveMutex* heldRanked[kMaxHeldPerThread];
thread_local int heldRankedCount = 0;

bool IsHeldByThisThread(RecursiveMutex* mutex) {
    return pthread_equal(mutex->owner.load(std::memory_order_relaxed), pthread_self()) != 0;
}

// The installed wait refusal; null refuses nothing.
std::atomic<MutexWaitRefusal> waitRefusal{nullptr};

bool IsWaitRefused(RecursiveMutex* mutex) {
    MutexWaitRefusal refusal = waitRefusal.load(std::memory_order_relaxed);
    return refusal != nullptr && refusal(mutex);
}

bool OrderAllows(RecursiveMutex* mutex) {
    if (mutex->rank == kLockRankNone || IsHeldByThisThread(mutex)) {
        return true;
    }
    bool isWorkerTakingDocuments = mutex->rank == kLockRankDocuments && !IsMainTask();
    for (int i = 0; i < heldRankedCount; ++i) {
        if (isWorkerTakingDocuments || heldRanked[i]->rank >= mutex->rank) {
            return false;
        }
    }
    return true;
}

#ifndef NDEBUG
// Writes the rank taken, the ranks this thread holds and the call stack to the error stream, so that an
// order fault seen once under load can be traced from its log.
void ReportOrderFault(RecursiveMutex* mutex) {
    std::fprintf(stderr, "lock order: rank %d taken on the %s thread while holding ranks", mutex->rank,
                 IsMainTask() ? "main" : "a worker");
    for (int i = 0; i < heldRankedCount; ++i) std::fprintf(stderr, " %d", heldRanked[i]->rank);
    std::fprintf(stderr, "\n");
    void* frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), 2);
}
#endif

// Called with the mutex just locked by this thread.
int32_t TookLock(RecursiveMutex* mutex) {
    if (mutex->holdCount++ > 0) {
        return 0;  // re-entered: already the owner, already listed
    }
#ifndef NDEBUG
    if (!OrderAllows(mutex)) {
        ReportOrderFault(mutex);
        assert(false && "mutex taken out of lock order (see the table in platform/mutex.h)");
    }
#endif
    mutex->owner.store(pthread_self(), std::memory_order_relaxed);
    if (mutex->rank != kLockRankNone && heldRankedCount < kMaxHeldPerThread) {
        heldRanked[heldRankedCount++] = mutex;
    }
    return 0;
}

// Called by the owner just before it unlocks the mutex once.
void WillRelease(RecursiveMutex* mutex) {
    if (--mutex->holdCount > 0) {
        return;
    }
    mutex->owner.store(0, std::memory_order_relaxed);
    for (int i = 0; i < heldRankedCount; ++i) {
        if (heldRanked[i] == mutex) {
            heldRanked[i] = heldRanked[--heldRankedCount];
            break;
        }
    }
}

}  // namespace

void CreateRecursiveMutex(MutexHandle* handle) {
    if (handle == nullptr) {
        return;
    }
    *handle = nullptr;
    RecursiveMutex* made = new (std::nothrow) RecursiveMutex;
    if (made == nullptr) {
        return;
    }
    pthread_mutexattr_t attributes;
    bool isReady = pthread_mutexattr_init(&attributes) == 0;
    if (isReady) {
        isReady = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                  pthread_mutex_init(&made->mutex, &attributes) == 0;
        pthread_mutexattr_destroy(&attributes);
    }
    if (!isReady) {
        delete made;  // a handle that stays null makes every wait answer the time-out code
        return;
    }
    *handle = made;
}

int32_t DestroyMutex(MutexHandle* handle) {
    if (handle == nullptr || *handle == nullptr) {
        return 0;
    }
    int32_t result = pthread_mutex_destroy(&(*handle)->mutex);
    if (result != 0) {
        return result;  // still held or waited for: freeing it now would pull it from under its users
    }
    delete *handle;
    *handle = nullptr;
    return result;
}

int32_t WaitForMutex(MutexHandle* handle, int32_t timeoutMs) {
    if (handle == nullptr) {
        return kWaitTimeout;
    }
    if (IsWaitRefused(*handle)) {
        return kWaitTimeout;
    }
    if (*handle == nullptr) {
        CreateRecursiveMutex(handle);
        if (*handle == nullptr) {
            return kWaitTimeout;
        }
    }
    RecursiveMutex* mutex = *handle;
    if (timeoutMs == kWaitForever) {
        return pthread_mutex_lock(&mutex->mutex) == 0 ? TookLock(mutex) : kWaitTimeout;
    }

    uint32_t lastTick = GetTickCountLow32();
    if (pthread_mutex_trylock(&mutex->mutex) == 0) {
        return TookLock(mutex);
    }
    // Elapsed time is summed poll by poll, each step far shorter than the tick clock's wrap, so
    // neither a wrap nor a time-out longer than one wrap can stretch the wait.
    int64_t elapsedMs = 0;
    for (;;) {
        uint32_t nowTick = GetTickCountLow32();
        elapsedMs += TickDifferenceMs(lastTick, nowTick);
        lastTick = nowTick;
        if (elapsedMs >= timeoutMs) {
            return kWaitTimeout;
        }
        SleepMs(kPollIntervalMs);
        if (pthread_mutex_trylock(&mutex->mutex) == 0) {
            return TookLock(mutex);
        }
    }
}

int32_t ReleaseMutex(MutexHandle* handle) {
    if (handle == nullptr || *handle == nullptr) {
        return 0;
    }
    RecursiveMutex* mutex = *handle;
    // A thread that does not hold the mutex has nothing to release. This also covers refused waits:
    // the release that matches one is skipped, while a thread that really holds the mutex (it took
    // it before the refusal began) still lets go of it, or the mutex would stay held for ever.
    if (!IsHeldByThisThread(mutex)) {
        return 0;
    }
    WillRelease(mutex);
    return pthread_mutex_unlock(&mutex->mutex) == 0 ? 1 : 0;
}

MutexWaitRefusal SetMutexWaitRefusal(MutexWaitRefusal refusal) {
    return waitRefusal.exchange(refusal);
}

void SetMutexRank(MutexHandle* handle, int32_t rank) {
    if (handle == nullptr) {
        return;
    }
    if (*handle == nullptr) {
        CreateRecursiveMutex(handle);
        if (*handle == nullptr) {
            return;
        }
    }
    (*handle)->rank = rank;
}

bool MutexHeldByThisThread(MutexHandle* handle) {
    return handle != nullptr && *handle != nullptr && IsHeldByThisThread(*handle);
}

bool MutexOrderAllows(MutexHandle* handle) {
    return handle == nullptr || *handle == nullptr || OrderAllows(*handle);
}

MutexGuard::MutexGuard(MutexHandle* handle, int32_t timeoutMs)
    : handle(handle), isHeld(WaitForMutex(handle, timeoutMs) == 0) {}

MutexGuard::~MutexGuard() {
    Release();
}

void MutexGuard::Release() {
    if (!isHeld) {
        return;
    }
    isHeld = false;
    ReleaseMutex(handle);
}
