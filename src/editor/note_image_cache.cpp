// The note image cache (see note_image_cache.h). Relies on platform/mutex.h for its lock.
// Interim: the cache never holds an image; drawing notes into images comes with the editing view.
#include "editor/note_image_cache.h"

#include <cassert>

MutexHandle NoteImageCacheMutex = nullptr;

namespace {

uint32_t redrawRequests = 0;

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
    (void)key;
    (void)deferred;
    WaitForMutex(&NoteImageCacheMutex, 0x7fffffff);
    // Interim: with no entries there is nothing to remove; only the redraw request is counted.
    ++redrawRequests;
    ReleaseMutex(&NoteImageCacheMutex);
}

uint32_t NoteImageCacheRedrawRequests() { return redrawRequests; }
