// Holding the note image cache's mutex for one scope, for document passes that change many bodies
// while the view may draw. Taken after the edit lock (rank kLockRankNoteImageCache); the mutex is made
// with its rank by the start-up routine. Any thread that holds the edit lock.
#pragma once

#include "editor/note_image_cache.h"
#include "platform/task.h"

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
