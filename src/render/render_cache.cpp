// Per-note render caches (see render_cache.h).
#include "render/render_cache.h"

#include <cstdlib>

#include "document/note_data.h"

MutexHandle RenderCacheMutex = nullptr;

// Interim: destroys every cached copy and the cache array; there are no mixer tables to drop them
// from yet, no copy is kept for a playing voice, and the render-cache lock is not taken.
void NoteRenderCacheRelease(DLNoteData* body, int32_t fromFrame, int32_t toFrame) {
    (void)fromFrame;
    (void)toFrame;
    if (body == nullptr) return;
    if (body->renderCache != nullptr) {
        for (uint16_t i = 0; i < body->renderCacheCount; ++i) {
            DLNoteData* copy = body->renderCache[i];
            if (copy == nullptr) continue;
            DLNoteDataDestroy(copy);
            delete copy;
        }
        std::free(body->renderCache);
    }
    body->renderCache = nullptr;
    body->renderCacheCount = 0;
    body->renderCacheCapacity = 0;
}
