// The note image cache (see note_image_cache.h): the dense table, its look-ups, removals, clears, the
// frame cycle and highlight expiry. Relies on platform/mutex.h and platform/clocks.h; the deferred
// clear request is an atomic so that the playback thread can raise it without the mutex.
#include "editor/notes/note_image_cache.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "editor/notes/note_column_cache.h"
#include "editor/notes/note_view_refresh.h"
#include "platform/clocks.h"
#include "platform/task.h"

namespace {

// Owns the note images: a dense table of separately allocated entries, looked up by body or by key
// and emptied by several kinds of clear. Entries are appended zeroed, and every removal goes
// through one function that frees the entry, closes the gap and drops the key index. Pointers to
// other entries survive a removal, slot numbers do not. A drawing frame first clears the drawn
// marks and purges what stayed unmarked afterwards. The mutex guards the table; only the deferred
// clear request is raised without it.
struct NoteImageTable {
    NoteImageCacheEntry* entries[kNoteImageCacheCapacity];
    int32_t count;
};

NoteImageTable table{};

// The key index of NoteImageCacheFindKey: open addressing over the keys of entries [0, indexed), one
// cell per entry (entries sharing a key take neighbouring cells). A removal shifts the slots after it,
// so it drops the whole index, which the next look-up builds again.
constexpr uint32_t kKeyCells = 2 * static_cast<uint32_t>(kNoteImageCacheCapacity);
struct KeyCell {
    uint32_t key;
    int32_t slot;  // -1: empty
};
struct KeyIndex {
    KeyCell cells[kKeyCells];
    int32_t indexed;  // entries below this slot are in the cells; -1: the cells are not initialised
};
// Starts at -1 so that the first look-up initialises the cells; zeroed cells would read as
// occupied by slot 0.
KeyIndex keyIndex{{}, -1};

// The product wraps at 32 bits and the mask keeps its low bits. The mask reaches every cell only
// if kKeyCells is a power of two, so the cache capacity must be one as well.
uint32_t KeyCellOf(uint32_t key) { return (key * 2654435761u) & (kKeyCells - 1); }

void DropKeyIndex() { keyIndex.indexed = -1; }

// Brings the index up to the table: built afresh after a removal, else extended by the new entries.
void UpdateKeyIndex() {
    if (keyIndex.indexed < 0 || keyIndex.indexed > table.count) {
        for (KeyCell& cell : keyIndex.cells) cell.slot = -1;
        keyIndex.indexed = 0;
    }
    for (; keyIndex.indexed < table.count; ++keyIndex.indexed) {
        // Takes the key as it is now, so an appended entry needs its final key before the next
        // look-up by key.
        const uint32_t key = table.entries[keyIndex.indexed]->key;
        // Steps to the next free cell, wrapping at the end. At most half the cells are in use, so
        // the search always finds one.
        uint32_t c = KeyCellOf(key);
        while (keyIndex.cells[c].slot >= 0) c = (c + 1) & (kKeyCells - 1);
        keyIndex.cells[c] = KeyCell{key, keyIndex.indexed};
    }
}
// Carries no id: a deferred request always means the whole cache.
std::atomic<bool> deferredClear{false};

#ifndef NDEBUG
// The table is dense: slots below the count hold entries, the rest are null.
bool NoteImageTableValid() {
    if (table.count < 0 || table.count > kNoteImageCacheCapacity) return false;
    for (int32_t i = 0; i < kNoteImageCacheCapacity; ++i) {
        if ((i < table.count) != (table.entries[i] != nullptr)) return false;
    }
    return true;
}
#endif

// Waits for the mutex when asked; the destructor releases what it took.
class OptionalCacheLock {
public:
    explicit OptionalCacheLock(bool take) {
        // A null mutex counts as not taken, so the destructor then releases nothing.
        if (take && NoteImageCacheMutex != nullptr) taken = WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    }
    ~OptionalCacheLock() {
        if (taken) ReleaseMutex(&NoteImageCacheMutex);
    }
    OptionalCacheLock(const OptionalCacheLock&) = delete;
    OptionalCacheLock& operator=(const OptionalCacheLock&) = delete;

private:
    bool taken = false;
};

// Entries stored under a key other than the body's id do not match here; they are found only
// through NoteImageCacheFindKey.
bool Matches(const NoteImageCacheEntry* entry, const DLNoteData* body) {
    return entry->body == body && entry->key == body->id && (entry->flags & kNoteImageGhost) == 0;
}

// The caller must hold the mutex, which NoteImageCacheRemoveAt asserts.
void RemoveAll() {
    while (table.count > 0) NoteImageCacheRemoveAt(0);
}

}  // namespace

uint32_t NoteImageCacheEntryCount() {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    return static_cast<uint32_t>(table.count);
}

NoteImageCacheEntry* NoteImageCacheEntryAt(uint32_t index) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    return index < static_cast<uint32_t>(table.count) ? table.entries[index] : nullptr;
}

NoteImageCacheEntry* NoteImageCacheFind(const DLNote* note, int32_t direction) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    if (note == nullptr || note->part.body == nullptr) return nullptr;
    const DLNoteData* body = note->part.body;
    // A negative direction returns the match in the highest slot, the one appended last; otherwise
    // the lowest slot wins.
    if (direction < 0) {
        for (int32_t i = table.count - 1; i >= 0; --i) {
            if (Matches(table.entries[i], body)) return table.entries[i];
        }
        return nullptr;
    }
    for (int32_t i = 0; i < table.count; ++i) {
        if (Matches(table.entries[i], body)) return table.entries[i];
    }
    return nullptr;
}

NoteImageCacheEntry* NoteImageCacheFindBody(const DLNoteData* body) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    if (body == nullptr) return nullptr;
    for (int32_t i = 0; i < table.count; ++i) {
        if (Matches(table.entries[i], body)) return table.entries[i];
    }
    return nullptr;
}

NoteImageCacheEntry* NoteImageCacheFindKey(uint32_t key, const DLNoteData* body, bool ghost, uint32_t* index) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    UpdateKeyIndex();
    int32_t found = -1;
    // Walks the run of occupied cells, which may also hold other keys. The lowest matching slot
    // wins, as in a plain search from the front: with matches in slots 7 and 3 the result is 3.
    for (uint32_t c = KeyCellOf(key); keyIndex.cells[c].slot >= 0; c = (c + 1) & (kKeyCells - 1)) {
        const KeyCell& cell = keyIndex.cells[c];
        if (cell.key != key || (found >= 0 && cell.slot > found)) continue;
        const NoteImageCacheEntry* entry = table.entries[cell.slot];
        // Checks the entry's own key again, as the cell holds only a copy from the time of
        // indexing.
        if (entry->key == key && entry->body == body && ((entry->flags & kNoteImageGhost) != 0) == ghost) {
            found = cell.slot;
        }
    }
    if (found < 0) return nullptr;
    // Written only on a hit; after a miss the caller's value is unchanged.
    if (index != nullptr) *index = static_cast<uint32_t>(found);
    return table.entries[found];
}

NoteImageCacheEntry* NoteImageCacheAppend() {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    if (table.count >= kNoteImageCacheCapacity) return nullptr;
    // Zeroed memory gives null pointers and zero counts, so NoteImageFreeArrays can handle an
    // entry whose build stopped early.
    auto* entry = static_cast<NoteImageCacheEntry*>(std::calloc(1, sizeof(NoteImageCacheEntry)));
    if (entry == nullptr) return nullptr;
    table.entries[table.count++] = entry;
    assert(NoteImageTableValid());
    return entry;
}

void NoteImageFreeArrays(NoteImageCacheEntry* entry) {
    if (entry == nullptr) return;
    std::free(entry->logFrequencies);
    std::free(entry->frequencies);
    std::free(entry->colours);
    std::free(entry->loudness);
    std::free(entry->timeSteps);
    std::free(entry->pans);
    std::free(entry->marks);
    // The entry may live on and be rebuilt, so the pointers and counts are reset; a second call
    // then frees nothing twice.
    entry->logFrequencies = entry->frequencies = entry->loudness = entry->timeSteps = nullptr;
    entry->colours = nullptr;
    entry->pans = nullptr;
    entry->marks = nullptr;
    for (uint32_t v = 0; v < entry->voiceCount; ++v) {
        if (entry->voiceLogFrequencies != nullptr) std::free(entry->voiceLogFrequencies[v]);
        if (entry->voiceLoudness != nullptr) std::free(entry->voiceLoudness[v]);
    }
    std::free(entry->voiceLogFrequencies);
    std::free(entry->voiceLoudness);
    entry->voiceLogFrequencies = entry->voiceLoudness = nullptr;
    entry->voiceCount = 0;
    for (uint32_t h = 0; h < entry->highlightCount; ++h) {
        std::free(entry->highlights[h]);
        entry->highlights[h] = nullptr;
    }
    entry->highlightCount = 0;
    NoteColumnCacheFree(entry->columns);
    entry->columns = nullptr;
}

void NoteImageCacheRemoveAt(uint32_t index) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    if (index >= static_cast<uint32_t>(table.count)) return;
    NoteImageCacheEntry* entry = table.entries[index];
    NoteImageFreeArrays(entry);
    std::free(entry);
    // Closes the gap: with 5 entries and index 1, the 3 pointers after it move down one slot. The
    // last slot is then set to null to keep the table dense.
    std::memmove(&table.entries[index], &table.entries[index + 1],
                 sizeof(table.entries[0]) * static_cast<size_t>(table.count - 1 - static_cast<int32_t>(index)));
    table.entries[--table.count] = nullptr;
    DropKeyIndex();
    assert(NoteImageTableValid());
}

void NoteImageCacheClear(int32_t id, bool deferred) {
    // Ignores the id and takes no mutex; the table and ChordTrackDirty change only when
    // NoteImageCacheRunDeferredClear runs.
    if (deferred) {
        deferredClear.store(true, std::memory_order_release);
    } else {
        OptionalCacheLock lock(true);
        if (id == -1) {
            RemoveAll();
        } else {
            // Removes at most one image, the first with this body id. A missing id is not an
            // error.
            for (int32_t i = 0; i < table.count; ++i) {
                if (table.entries[i]->bodyId == static_cast<uint32_t>(id)) {
                    NoteImageCacheRemoveAt(static_cast<uint32_t>(i));
                    break;
                }
            }
        }
        // The chord track lays itself out again from the changed notes.
        ChordTrackDirty = true;
    }
}

bool NoteImageCacheRunDeferredClear() {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    // Reads and resets the request in one step, so several requests merge into one clear and one
    // raised after this point waits for the next call.
    if (!deferredClear.exchange(false, std::memory_order_acq_rel)) return false;
    RemoveAll();
    ChordTrackDirty = true;
    return true;
}

void NoteImageCacheClearLayers(const uint16_t* ids, uint32_t count, float time) {
    if (ids == nullptr || count == 0) return;
    OptionalCacheLock lock(true);
    for (uint32_t k = 0; k < count; ++k) {
        // The index advances only when nothing was removed, because a removal moves the next entry
        // into slot i.
        for (int32_t i = 0; i < table.count;) {
            const NoteImageCacheEntry* entry = table.entries[i];
            // An image that ends exactly at time stays.
            if (entry->layerId == ids[k] && entry->endTime > time) {
                NoteImageCacheRemoveAt(static_cast<uint32_t>(i));
            } else {
                ++i;
            }
        }
    }
}

bool NoteImageCacheRemoveNote(const DLNote* note, bool lock) {
    if (note == nullptr || note->part.body == nullptr) return false;
    OptionalCacheLock held(lock);
    // Searches from the back and removes one image only, the newest match. Ghosts never match.
    for (int32_t i = table.count - 1; i >= 0; --i) {
        if (Matches(table.entries[i], note->part.body)) {
            NoteImageCacheRemoveAt(static_cast<uint32_t>(i));
            return true;
        }
    }
    return false;
}

void NoteImageCacheRemoveGhosts(bool lock) {
    OptionalCacheLock held(lock);
    for (int32_t i = 0; i < table.count;) {
        if ((table.entries[i]->flags & kNoteImageGhost) != 0) {
            NoteImageCacheRemoveAt(static_cast<uint32_t>(i));
        } else {
            ++i;
        }
    }
}

void NoteImageCacheBeginFrame() {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    // Must run before drawing marks the images of this frame, or the purge would keep images that
    // are no longer shown.
    for (int32_t i = 0; i < table.count; ++i) table.entries[i]->flags &= static_cast<uint8_t>(~kNoteImageDrawn);
}

void NoteImageCachePurge(bool playingCurrent, bool preview) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    // An undrawn image normally survives while it carries highlights, so they can run out. During
    // playback of the current track without preview it goes regardless.
    const bool dropAllUndrawn = playingCurrent && !preview;
    for (int32_t i = 0; i < table.count;) {
        const NoteImageCacheEntry* entry = table.entries[i];
        const bool drawn = (entry->flags & kNoteImageDrawn) != 0;
        const bool keep = drawn || (!dropAllUndrawn && entry->highlightCount > 0);
        if (keep) {
            ++i;
        } else {
            NoteImageCacheRemoveAt(static_cast<uint32_t>(i));
        }
    }
}

bool NoteImageExpireHighlights(NoteImageCacheEntry* entry, int32_t index) {
    assert(NoteImageCacheMutex == nullptr || MutexHeldByThisThread(&NoteImageCacheMutex));
    if (entry == nullptr || entry->highlightCount == 0) return false;
    const uint32_t now = GetTime100ths();
    for (uint32_t h = 0; h < entry->highlightCount;) {
        NoteHighlight* item = entry->highlights[h];
        // An item starting at 1050 with duration 10 lives through 1059 and expires at 1060. One
        // whose start lies ahead counts as live.
        if (now < item->startTime + item->duration) {
            ++h;
            continue;
        }
        // Bit 0 makes the item repeat: it starts over from now and never expires here, whatever
        // its kind.
        if ((item->flags & 1u) != 0) {
            item->startTime = now;
            ++h;
            continue;
        }
        // Removes the whole entry, so index must be its current slot. True tells the caller that
        // the entry is freed and that the slot may now hold the next one.
        if (item->kind == 1) {
            NoteImageCacheRemoveAt(static_cast<uint32_t>(index));
            return true;
        }
        std::free(item);
        // Closes the gap in the list; h stays put because the next item has moved into its place.
        for (uint32_t k = h + 1; k < entry->highlightCount; ++k) entry->highlights[k - 1] = entry->highlights[k];
        entry->highlights[--entry->highlightCount] = nullptr;
    }
    return false;
}
