// The note image cache (see note_image_cache.h). Relies on platform/mutex.h for its lock.
#include "editor/note_image_cache.h"

#include <cassert>
#include <cstddef>
#include <vector>

// Keeps a list of pointers to image entries, reached by index. Counting, reading, adding and
// removing assert that the calling thread already holds NoteImageCacheMutex, while
// NoteImageCacheClear takes it itself. Erasing drops the pointer and does not free the entry.
MutexHandle NoteImageCacheMutex = nullptr;

namespace {

NoteImageCacheClearHook clearHook = nullptr;
std::vector<const NoteImageCacheEntry*> entries;

}  // namespace

uint32_t NoteImageCacheEntryCount() {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    return static_cast<uint32_t>(entries.size());
}

const NoteImageCacheEntry* NoteImageCacheEntryAt(uint32_t index) {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    return index < entries.size() ? entries[index] : nullptr;
}

void NoteImageCacheAdd(const NoteImageCacheEntry* entry) {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    if (entry != nullptr) entries.push_back(entry);
}

// Later entries move down by one, so indices above the removed one go stale; an index past the end
// does nothing.
void NoteImageCacheRemoveAt(uint32_t index) {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    if (index < entries.size()) entries.erase(entries.begin() + index);
}

void NoteImageCacheClear(int32_t key, bool deferred) {
    WaitForMutex(&NoteImageCacheMutex, 0x7fffffff);
    // Walking backwards keeps unvisited indices valid: erasing entry 2 leaves 1 and 0 in place.
    for (size_t i = entries.size(); i-- > 0;) {
        if (key == -1 || entries[i]->bodyKey == static_cast<uint32_t>(key)) entries.erase(entries.begin() + i);
    }
    ReleaseMutex(&NoteImageCacheMutex);
    // Runs after the release, so the hook is not called under this function's lock.
    if (clearHook != nullptr) clearHook(key, deferred);
}

NoteImageCacheClearHook SetNoteImageCacheClearHook(NoteImageCacheClearHook hook) {
    NoteImageCacheClearHook previous = clearHook;
    clearHook = hook;
    return previous;
}
