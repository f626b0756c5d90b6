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
// Interim: with no entries there is nothing to remove; the redraw request goes only to the clear hook.
void NoteImageCacheClear(int32_t key, bool deferred);

// Called by NoteImageCacheClear with its arguments, after it released NoteImageCacheMutex; runs on the
// caller's thread.
using NoteImageCacheClearHook = void (*)(int32_t key, bool deferred);

// Installs the hook NoteImageCacheClear calls (null: none, the default) and returns the one it
// replaces. Main thread, while no other thread clears the cache.
NoteImageCacheClearHook SetNoteImageCacheClearHook(NoteImageCacheClearHook hook);
