// FepLink's recursive mutex with a time-out: a handle that is empty until first locked, locked with a
// time-out in milliseconds. Relies on POSIX recursive mutexes; the handle's creation is guarded so that two
// threads locking an empty handle at once make one mutex. Callable on any thread.
#pragma once

#include <pthread.h>

#include <atomic>

using MutexHandle = std::atomic<pthread_mutex_t*>;  // empty (nullptr) until first locked

constexpr int kLockWaitForever = 2147483647;  // time-out that waits without limit
constexpr int kLockTimedOut = 258;            // answer of LockMutexHandle when the time ran out

// Locks the handle's mutex (creating it when the handle is empty). timeoutMs: kLockWaitForever waits
// without limit; otherwise the lock is tried every 10 ms until timeoutMs have passed. Returns 0 when locked,
// kLockTimedOut when the time ran out.
int LockMutexHandle(MutexHandle* handle, int timeoutMs);

// Unlocks; false when the handle is empty or the unlock fails (the calling thread does not hold it).
bool UnlockMutexHandle(MutexHandle* handle);

// Destroys the mutex and empties the handle; nobody may hold or wait for it.
void DestroyMutexHandle(MutexHandle* handle);
