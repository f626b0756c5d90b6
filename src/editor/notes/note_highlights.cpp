// Timed highlight items on note images (see note_highlights.h). Main thread.
#include "editor/notes/note_highlights.h"

#include <cstdlib>

#include "document/notes/note_record.h"
#include "editor/notes/note_image_build.h"
#include "platform/clocks.h"
#include "platform/task.h"

// Attaches highlights to cached images and uses them as a timer for dropping an image. The items
// sit in the cache entry and go with it.
bool NoteHighlightAdd(DLNote* note, const NoteHighlight& item, bool onlyIfCached, bool lock) {
    if (note == nullptr || note->part.body == nullptr) return false;
    // Remembers whether the wait succeeded, so the release below never frees a mutex this call did
    // not take.
    const bool locked = lock && NoteImageCacheMutex != nullptr && WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    NoteImageCacheEntry* entry = NoteImageCacheFind(note, 1);
    if (entry == nullptr && !onlyIfCached) {
        entry = NoteImageBuild(note, note->part.body, nullptr, 0, false, -1, nullptr, nullptr);
    }
    if (entry != nullptr && entry->highlightCount < kNoteHighlightLimit) {
        // The entry owns a heap copy, which the cache later frees with std::free.
        auto* copy = static_cast<NoteHighlight*>(std::malloc(sizeof(NoteHighlight)));
        if (copy != nullptr) {
            *copy = item;
            entry->highlights[entry->highlightCount++] = copy;
        }
    }
    if (locked) ReleaseMutex(&NoteImageCacheMutex);
    return entry != nullptr;
}

bool NoteImageExpireSoon(DLNote* note, uint32_t delay, bool lock) {
    // With the clock at 1000 and a delay of 50, the item starts at 1050 and removes the image from
    // 1060 on.
    const NoteHighlight item{1, 0, 0.0f, 0.0f, GetTime100ths() + delay, 10};
    return NoteHighlightAdd(note, item, false, lock);
}
