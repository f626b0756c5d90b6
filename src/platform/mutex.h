// Recursive mutexes with timed waits, the process-wide lock order, and a scoped guard.
// A MutexHandle is one pointer-sized variable, null until a mutex is created in it; the shared locks
// are global handles that start null. Waits answer 0 when held and 0x102 on time-out. While the
// end-of-playback listener runs (audio_io/transport_state.h) threads other than the main task are
// refused new waits on EditMutex (document/edit_lock.h). Any thread may call every function here.
#pragma once

#include <cstdint>

#include "platform/task.h"

// A recursive POSIX mutex and its place in the lock order; opaque outside mutex.cpp.
struct RecursiveMutex;
using MutexHandle = RecursiveMutex*;

// Lock order. Where several of these locks are held together they are taken from the top of each
// group down and released in the reverse order. A rank is group * 100 + place; ranks of different
// groups are not ordered against each other (the groups nest both ways today: the note-index shifts
// take SelectionMutex under the edit lock, the preview takes it under the restart lock). A thread
// other than the main task holds no lock of this table when it waits for the documents mutex.
// Debug builds assert the order on every successful wait; re-entering a held mutex is always fine.
//
//   rank  lock
//   ----  ------------------------------------------------------------
//   110   PlaybackRestartLock        transport restart
//   120   SelectionMutex             the playing preview copy of a note set
//   210   analysis slice store mutex
//   220   EditMutex                  the edit lock
//   230   RenderCacheMutex           mixer and per-note render caches
//   240   note image cache mutex
//   310   documents mutex
//   320   FepListMutex               FepList and FepCut arrays
enum LockRank : int32_t {
    kLockRankNone = 0,  // not in the order: never checked
    kLockRankPlaybackRestart = 110,
    kLockRankSelection = 120,
    kLockRankSliceStore = 210,
    kLockRankEdit = 220,
    kLockRankRenderCache = 230,
    kLockRankNoteImageCache = 240,
    kLockRankDocuments = 310,
    kLockRankFepList = 320,
};

// Allocates a recursive mutex and stores it in *handle. A mutex already in the handle is not looked
// at (the caller creates each handle once). When the mutex cannot be made, *handle is left null.
void CreateRecursiveMutex(MutexHandle* handle);

// Destroys the handle's mutex when there is one and sets the handle to null. Returns the result of
// the destruction: 0 on success and for a null handle; an error code (EBUSY) when the mutex is held,
// and the mutex and the handle then stay as they were. No thread may wait for the mutex.
int32_t DestroyMutex(MutexHandle* handle);

// Takes the handle's mutex, creating it first when the handle is null (creation is not guarded: a
// handle that several threads use is created before the second thread can reach it).
// timeoutMs: 0x7fffffff blocks until held; 0 or less tries once; otherwise one try, then one try
// every 10 ms until timeoutMs have passed (a wait may last up to about 10 ms beyond it).
// Returns 0 when the calling thread now holds the mutex (once more, when it already did: release
// it once per successful wait), kWaitTimeout (0x102) when it does not. While the end-of-playback
// listener runs, a thread other than the main task gets 0x102 at once for EditMutex.
int32_t WaitForMutex(MutexHandle* handle, int32_t timeoutMs);

// Releases one hold of the handle's mutex. Returns 1 when it was unlocked, 0 for a null handle or
// when the calling thread does not hold the mutex (nothing changes). So while the end-of-playback
// listener runs, a worker's release matching its refused wait on EditMutex is skipped, and a thread
// that really holds EditMutex always lets go of it.
int32_t ReleaseMutex(MutexHandle* handle);

// Gives the handle's mutex its place in the lock order (a LockRank), creating the mutex first when
// the handle is null. Done once, where the shared lock is created, before other threads use it.
void SetMutexRank(MutexHandle* handle, int32_t rank);

// True when the calling thread holds the handle's mutex (taken through WaitForMutex). For asserts.
bool MutexHeldByThisThread(MutexHandle* handle);

// True when the calling thread may take the handle's mutex now without breaking the lock order:
// the mutex has no rank, or the thread holds it already, or the thread holds no other mutex of its
// group at the same or a later place; and, for the documents mutex on a thread other than the main
// task, the thread holds no ranked mutex at all. WaitForMutex asserts it in debug builds.
bool MutexOrderAllows(MutexHandle* handle);

// Holds a mutex for one scope: waits in the constructor and, when the wait succeeded, releases in the
// destructor, so every return path lets go. Check IsHeld() after a wait with a time-out.
class MutexGuard {
public:
    explicit MutexGuard(MutexHandle* handle, int32_t timeoutMs = kWaitForever);
    ~MutexGuard();
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

    bool IsHeld() const { return isHeld; }
    // Releases early; the destructor then does nothing.
    void Release();

private:
    MutexHandle* handle;
    bool isHeld;
};
