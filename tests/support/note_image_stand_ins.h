// Stand-in images in the note image cache, for tests of the actions that must drop the view's note images:
// the fixture empties the cache and puts in one image per body id it is given (no arrays, no body), and
// afterwards tells which of them are gone and whether a deferred clear of the whole cache is waiting for the
// next notes pass. Main thread; takes the note image cache's mutex.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "document/notes/note_image_cache_lock.h"
#include "editor/notes/note_image_cache.h"

class StandInNoteImages {
public:
    // bodyIds: the bodies whose stand-ins go in; by default one of a body no note has, which only a clear
    // of the whole cache drops.
    explicit StandInNoteImages(std::vector<uint32_t> bodyIds = {kUnnamedBody}) : bodyIds_(std::move(bodyIds)) {
        Refill();
    }
    ~StandInNoteImages() {
        NoteImageCacheLock lock;
        NoteImageCacheRunDeferredClear();
        while (NoteImageCacheEntryCount() > 0) NoteImageCacheRemoveAt(0);
    }
    StandInNoteImages(const StandInNoteImages&) = delete;
    StandInNoteImages& operator=(const StandInNoteImages&) = delete;

    // Empties the cache (a deferred clear left pending included) and puts the stand-ins in again.
    void Refill() {
        NoteImageCacheLock lock;
        NoteImageCacheRunDeferredClear();
        while (NoteImageCacheEntryCount() > 0) NoteImageCacheRemoveAt(0);
        for (uint32_t id : bodyIds_) {
            NoteImageCacheEntry* entry = NoteImageCacheAppend();
            if (entry == nullptr) continue;
            entry->bodyId = id;
            entry->key = id;
        }
    }

    // The body ids whose stand-ins the cache no longer holds, in the order given.
    std::vector<uint32_t> Dropped() const {
        NoteImageCacheLock lock;
        std::vector<uint32_t> dropped;
        for (uint32_t id : bodyIds_) {
            bool held = false;
            for (uint32_t i = 0; i < NoteImageCacheEntryCount(); ++i) held = held || NoteImageCacheEntryAt(i)->bodyId == id;
            if (!held) dropped.push_back(id);
        }
        return dropped;
    }

    // Every stand-in is gone: the whole cache was cleared at once.
    bool AllDropped() const { return Dropped().size() == bodyIds_.size(); }

    // A deferred clear of the whole cache waits for the next notes pass; reading it carries it out.
    static bool DeferredClearTaken() {
        NoteImageCacheLock lock;
        return NoteImageCacheRunDeferredClear();
    }

    static constexpr uint32_t kUnnamedBody = 0xFFFFFFF0u;

private:
    std::vector<uint32_t> bodyIds_;
};
