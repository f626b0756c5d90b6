// The edit lock of the document model: EditMutex, held around every edit of notes and note bodies,
// while a project file is written and while an undo step is stored, and then the render-cache lock
// (document/render_cache_lock.h) once the engine has created it, so that the mixer never reads a body that is
// being changed. Both mutexes are recursive, so edits nest. EditMutex starts null; the start-up
// routine creates it with its rank before other threads start. The transport's wait refusal
// (audio_io/playback/transport_state.h) compares handles against it.
#pragma once

#include "platform/mutex.h"

extern MutexHandle EditMutex;

// Takes EditMutex (waiting for ever), then RenderCacheMutex when it has been created. On a worker the
// wait for EditMutex may be refused while the end-of-playback listener runs; the result is not looked
// at (EditUnlock's releases are then skipped by the mutex code). Any thread.
void EditLock();

// Releases RenderCacheMutex when it has been created, then EditMutex. Any thread.
void EditUnlock();

// Holds the edit lock for one scope.
class EditLockGuard {
public:
    EditLockGuard() { EditLock(); }
    ~EditLockGuard() { EditUnlock(); }
    EditLockGuard(const EditLockGuard&) = delete;
    EditLockGuard& operator=(const EditLockGuard&) = delete;
};
