// The note image cache of the editing view: drawn images of note bodies, kept so that unchanged notes
// are not drawn again each frame. Document edits that change bodies drop entries here. The cache and
// its entries are guarded by NoteImageCacheMutex, taken after the edit lock (kLockRankNoteImageCache).
// Main thread, or a thread holding the edit lock.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

struct DLNoteData;

// Entry flag: the entry's image no longer matches its note body.
constexpr uint32_t kNoteImageStale = 0x8;

// One cached image of a note body and the per-frame values it was drawn from. An entry belongs to a
// note when its body and body key (the body's id) both equal the note's. The three arrays are indexed
// like the body's frames, from firstFrame to endFrame.
struct NoteImageCacheEntry {
    const DLNoteData* body;
    uint32_t bodyKey;
    uint32_t flags;       // kNoteImageStale
    int32_t firstFrame;
    int32_t endFrame;
    const float* amplitude;  // per frame
    const float* frequency;  // per frame, Hz
    const float* duration;   // per frame, seconds
};

// Guards the cache's entries. Created with its rank by the start-up routine (app/global_locks.h).
extern MutexHandle NoteImageCacheMutex;

// Entries the cache holds. The caller holds NoteImageCacheMutex.
uint32_t NoteImageCacheEntryCount();

// Entry index (0 .. count - 1), or null out of range. The caller holds NoteImageCacheMutex.
const NoteImageCacheEntry* NoteImageCacheEntryAt(uint32_t index);

// Appends an entry; the cache keeps the pointer, and the entry must outlive its place in the cache.
// The caller holds NoteImageCacheMutex.
// Interim: the editing view that draws images and owns their entries is not built; entries come from
// their adder.
void NoteImageCacheAdd(const NoteImageCacheEntry* entry);

// Removes entry index (0 .. count - 1) and closes the gap; nothing for an index out of range.
// The caller holds NoteImageCacheMutex.
void NoteImageCacheRemoveAt(uint32_t index);

// Removes the entry whose key is key, or every entry for key -1, under NoteImageCacheMutex, and asks
// for a redraw (at the next frame when deferred).
// Interim: the redraw request goes only to the clear hook.
void NoteImageCacheClear(int32_t key, bool deferred);

// Called by NoteImageCacheClear with its arguments, after it released NoteImageCacheMutex; runs on the
// caller's thread.
using NoteImageCacheClearHook = void (*)(int32_t key, bool deferred);

// Installs the hook NoteImageCacheClear calls (null: none, the default) and returns the one it
// replaces. Main thread, while no other thread clears the cache.
NoteImageCacheClearHook SetNoteImageCacheClearHook(NoteImageCacheClearHook hook);
