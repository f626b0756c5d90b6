// The note image cache (see note_image_cache.h). Relies on platform/mutex.h for its lock.
// Interim: the cache never holds an image; drawing notes into images comes with the editing view.
#include "editor/note_image_cache.h"

#include <cassert>

MutexHandle NoteImageCacheMutex = nullptr;

namespace {

NoteImageCacheClearHook clearHook = nullptr;

}  // namespace

uint32_t NoteImageCacheEntryCount() {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    // Interim: no images are made yet.
    return 0;
}

void NoteImageCacheRemoveAt(uint32_t index) {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    // Interim: there is no entry to remove.
    (void)index;
}

void NoteImageCacheClear(int32_t key, bool deferred) {
    WaitForMutex(&NoteImageCacheMutex, 0x7fffffff);
    ReleaseMutex(&NoteImageCacheMutex);
    if (clearHook != nullptr) clearHook(key, deferred);
}

NoteImageCacheClearHook SetNoteImageCacheClearHook(NoteImageCacheClearHook hook) {
    NoteImageCacheClearHook previous = clearHook;
    clearHook = hook;
    return previous;
}
