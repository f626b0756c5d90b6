// The note image cache's mutex, and holding it for one scope, for document passes that change many bodies
// while the view may draw: the view's note images (editor/notes/note_image_cache.h) borrow the bodies and are
// read under this mutex. Taken after the edit lock (rank kLockRankNoteImageCache); the mutex is made with
// its rank by the start-up routine. Any thread that holds the edit lock.
#pragma once

#include "platform/mutex.h"
#include "platform/task.h"

// Guards the view's note image table, every entry and the pitch column tables. Recursive; created with
// its rank by the start-up routine (app/global_locks.h).
extern MutexHandle NoteImageCacheMutex;

class NoteImageCacheLock {
public:
    NoteImageCacheLock() {
        isHeld = WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    }
    ~NoteImageCacheLock() {
        if (isHeld) ReleaseMutex(&NoteImageCacheMutex);
    }
    NoteImageCacheLock(const NoteImageCacheLock&) = delete;
    NoteImageCacheLock& operator=(const NoteImageCacheLock&) = delete;

private:
    bool isHeld = false;
};
