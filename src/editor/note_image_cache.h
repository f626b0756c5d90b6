// The note image cache of the editing view: drawn images of note bodies, kept so that unchanged notes
// are not drawn again each frame. Document edits that change bodies drop entries here. The cache and
// its entries are guarded by NoteImageCacheMutex, taken after the edit lock (kLockRankNoteImageCache).
// Main thread, or a thread holding the edit lock.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// Guards the cache's entries. Created with its rank by the start-up routine (app/global_locks.h).
extern MutexHandle NoteImageCacheMutex;

// Entries the cache holds. The caller holds NoteImageCacheMutex.
uint32_t NoteImageCacheEntryCount();

// Removes entry index (0 .. count - 1) and closes the gap; nothing for an index out of range.
// The caller holds NoteImageCacheMutex.
void NoteImageCacheRemoveAt(uint32_t index);

// Removes the entry whose key is key, or every entry for key -1, under NoteImageCacheMutex, and asks
// for a redraw (at the next frame when deferred).
void NoteImageCacheClear(int32_t key, bool deferred);

// How many times NoteImageCacheClear has asked for a redraw since the process started; the view reads
// it to tell that its images are stale.
// Interim: the counter stands for the view's redraw request until the editing view exists.
uint32_t NoteImageCacheRedrawRequests();
