// Render bodies of note bodies and the table of every render body the mixer made (see
// render_bodies.h). Changes run under RenderCacheMutex, taken by the caller or, for the marking by
// effect keys, here.
#include "render/render_bodies.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/render_cache_lock.h"
#include "document/tracks/track_table.h"

// Ties each note body to the copies rendered from it, in two places: the body's own array and a
// process-wide table. Slots must be reserved first, because adding a copy does not grow the array;
// adding then files the copy in each place that still has room. Removal edits just the body's
// array and leaves the table entry standing. The marking functions find owners by walking the
// table, so a body with no entry there is not reached by them.
RenderBodyTableEntry RenderBodyTable[kRenderBodyTableLimit];
uint32_t RenderBodyCount = 0;

namespace {

// Group flags that render bodies carry for drawing: a boxed group, a folded group.
constexpr uint16_t kGroupFlagBoxed = 4;
constexpr uint16_t kGroupFlagFolded = 8;

bool ListHoldsId(const uint16_t* ids, uint32_t n, uint16_t id) {
    for (uint32_t i = 0; i < n; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

bool ListHoldsKey(const EffectKey* keys, uint32_t n, EffectKey key) {
    for (uint32_t i = 0; i < n; ++i) {
        if (keys[i] == key) return true;
    }
    return false;
}

}  // namespace

bool DLNoteDataReserveRenderBodies(DLNoteData* body, uint16_t n) {
    if (body == nullptr) return false;
    // The array never shrinks here: a request at or below the present capacity succeeds unchanged.
    if (n == 0 || (body->renderCache != nullptr && body->renderCacheCapacity >= n)) return true;
    // The old array is freed only after this succeeds, so a failure loses nothing. Zeroing leaves
    // the unused slots null: growing from 2 full slots to 5 gives two pointers and three nulls.
    auto* grown = static_cast<DLNoteData**>(std::calloc(n, sizeof(DLNoteData*)));
    if (grown == nullptr) return false;
    if (body->renderCache != nullptr) {
        // Bounded by the old capacity, so the copy cannot read past the old array.
        const uint16_t kept = body->renderCacheCount < body->renderCacheCapacity ? body->renderCacheCount
                                                                                  : body->renderCacheCapacity;
        std::memcpy(grown, body->renderCache, size_t{kept} * sizeof(DLNoteData*));
        std::free(body->renderCache);
    }
    body->renderCache = grown;
    body->renderCacheCapacity = n;
    assert(body->renderCacheCount <= body->renderCacheCapacity);
    return true;
}

void DLNoteDataAddRenderBody(DLNote* note, DLNoteData* renderBody, int32_t track, float time) {
    assert(MutexHeldByThisThread(&RenderCacheMutex));
    if (note == nullptr || renderBody == nullptr) return;
    DLNoteData* body = note->part.body;
    if (body == nullptr) return;
    assert(RenderBodyTableIsValid());
    if (body->renderCache != nullptr && body->renderCacheCount < body->renderCacheCapacity) {
        body->renderCache[body->renderCacheCount++] = renderBody;
    }
    if (RenderBodyCount < kRenderBodyTableLimit) {
        RenderBodyTable[RenderBodyCount++] = RenderBodyTableEntry{body, renderBody, time};
    }
    renderBody->groupId = note->groupId;
    if (note->groupId != 0) {
        // Cleared before the lookup, so a group that the track does not hold leaves neither flag
        // set.
        renderBody->flags = static_cast<int16_t>(renderBody->flags & ~(kRenderBodyGroupBoxed | kRenderBodyGroupFolded));
        const NoteGroupNode* group = NoteGroupFind(DLTrackRecord(track), note->groupId);
        if (group != nullptr) {
            if ((group->flags & kGroupFlagBoxed) != 0) renderBody->flags |= kRenderBodyGroupBoxed;
            if ((group->flags & kGroupFlagFolded) != 0) renderBody->flags |= kRenderBodyGroupFolded;
        }
    }
    assert(RenderBodyTableIsValid());
}

float DLNoteDataLatestVoiceOffset(const DLNoteData* body) {
    if (body == nullptr || body->renderCache == nullptr) return 0.0f;
    bool found = false;
    float latest = 0.0f;
    for (uint16_t i = 0; i < body->renderCacheCount; ++i) {
        const DLNoteData* renderBody = body->renderCache[i];
        if (renderBody == nullptr) continue;
        // The first copy found counts whatever its sign, so offsets of -0.2 and -0.1 give -0.1,
        // not the initial 0.
        if (!found || renderBody->renderTimeOffset > latest) latest = renderBody->renderTimeOffset;
        found = true;
    }
    return latest;
}

void DLNoteDataRemoveRenderBody(DLNoteData* body, const DLNoteData* renderBody) {
    if (body == nullptr || body->renderCache == nullptr) return;
    uint16_t kept = 0;
    for (uint16_t i = 0; i < body->renderCacheCount; ++i) {
        // Compacts in place: kept never overtakes i, so no unread slot is overwritten and order is
        // preserved. Removing A from A, B, A, C leaves B, C, and the loop below nulls the last two
        // slots.
        if (body->renderCache[i] != renderBody) body->renderCache[kept++] = body->renderCache[i];
    }
    for (uint16_t i = kept; i < body->renderCacheCount; ++i) body->renderCache[i] = nullptr;
    body->renderCacheCount = kept;
    // With the array gone, slots must be reserved again before another copy can be filed in it.
    if (kept != 0) return;
    std::free(body->renderCache);
    body->renderCache = nullptr;
    body->renderCacheCapacity = 0;
}

void DLNoteDataMarkRenderPending(DLNoteData* body) {
    if (body == nullptr || body->renderCache == nullptr) return;
    body->flags |= kNoteDataRefreshRender;
}

void DLMarkRenderPendingByLayers(const uint16_t* layerIds, uint32_t n) {
    if (layerIds == nullptr || n == 0) return;
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        DLNoteData* owner = RenderBodyTable[i].owner;
        // An owner has one table entry per recorded copy and may be marked repeatedly; setting the
        // same flag again changes nothing.
        if (owner != nullptr && ListHoldsId(layerIds, n, owner->layerBlock[0].layerId)) {
            DLNoteDataMarkRenderPending(owner);
        }
    }
}

void DLMarkRenderPendingByEffects(const EffectKey* keys, uint32_t n) {
    if (keys == nullptr || n == 0) return;
    // Held for the whole walk, so entries cannot be added or released midway by code that keeps to
    // the lock.
    MutexGuard guard(&RenderCacheMutex);
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        DLNoteData* owner = RenderBodyTable[i].owner;
        if (owner == nullptr || owner->effects == nullptr) continue;
        for (uint16_t e = 0; e < owner->effectCount; ++e) {
            if (!ListHoldsKey(keys, n, owner->effects[e].key)) continue;
            DLNoteDataMarkRenderPending(owner);
            // One matching effect is enough to mark the owner.
            break;
        }
    }
}

bool RenderBodyTableIsValid() {
    // Tested first, as the loop below would otherwise index past the table's end.
    if (RenderBodyCount > kRenderBodyTableLimit) return false;
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        if (RenderBodyTable[i].owner == nullptr || RenderBodyTable[i].renderBody == nullptr) return false;
    }
    return true;
}
