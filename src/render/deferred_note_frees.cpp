// Freeing render bodies (see deferred_note_frees.h). DLNoteDataFreeRenderBodies and
// DLFlushDeferredNoteFrees take RenderCacheMutex (waiting without limit; the lock is recursive, so a
// caller holding the edit lock or the mixer's lock may call them); DLReleasePlayedRenderBodies runs
// under the mixer's hold of it.
#include "render/deferred_note_frees.h"

#include <cassert>
#include <cstdlib>

#include "document/feps/fep_selected_range.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/timing/playback_start_time.h"
#include "document/render_cache_lock.h"
#include "render/fepple_items.h"
#include "render/live_voices.h"
#include "render/playback_render_state.h"
#include "render/playback_state.h"
#include "render/render_bodies.h"

namespace {

// Removes the first table entry that lists renderBody; later entries move down.
void ForgetFirstTableEntry(const DLNoteData* renderBody) {
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        if (RenderBodyTable[i].renderBody != renderBody) continue;
        for (uint32_t j = i + 1; j < RenderBodyCount; ++j) RenderBodyTable[j - 1] = RenderBodyTable[j];
        --RenderBodyCount;
        return;
    }
}

// True when a render body for [t0, t1) lies in the part of the current range that a loop still plays,
// so the loop's next pass must render it anew.
bool SpanAheadInLoop(float t0, float t1) {
    float rs = -1.0f;
    float re = -1.0f;
    CurrentFepTimeRange(&rs, &re);
    return rs < t1 && re > t0 && static_cast<float>(DLPlaybackStartTime(true)) < re - 0.001f;
}

// A render body that the owner's Fepple item accumulates stays with the item while a loop runs.
bool KeptForFepple(const DLNoteData* owner, const DLNoteData* renderBody) {
    return PlaybackLoop.active != 0 && FeppleItemHolds(owner, renderBody);
}

void DestroyRenderBody(DLNoteData* renderBody) {
    DLNoteDataDestroy(renderBody);
    delete renderBody;
}

// Takes the render body out of its owner's array and destroys it, unless its Fepple item keeps it.
// Returns true when it was destroyed.
bool ReleaseRenderBody(DLNoteData* owner, DLNoteData* renderBody) {
    if (KeptForFepple(owner, renderBody)) return false;
    DLNoteDataRemoveRenderBody(owner, renderBody);
    DestroyRenderBody(renderBody);
    return true;
}

}  // namespace

void DLNoteDataFreeRenderBodies(DLNoteData* body, float t0, float t1) {
    if (body == nullptr) return;
    DLFeppleItemsForget(body);
    if (body->renderCache == nullptr) {
        body->renderCacheCount = 0;
        body->renderCacheCapacity = 0;
        return;
    }
    MutexGuard guard(&RenderCacheMutex);
    const bool touchesLoop = t1 > 0.0f && SpanAheadInLoop(t0, t1);
    for (uint16_t i = 0; i < body->renderCacheCount; ++i) {
        DLNoteData* renderBody = body->renderCache[i];
        if (renderBody == nullptr) continue;
        ForgetFirstTableEntry(renderBody);
        DLLiveVoicesForgetRenderBody(renderBody);
        if (touchesLoop) PlaybackLoop.rerender = 1;
        if (!KeptForFepple(body, renderBody)) DestroyRenderBody(renderBody);
        body->renderCache[i] = nullptr;
    }
    std::free(body->renderCache);
    body->renderCache = nullptr;
    body->renderCacheCount = 0;
    body->renderCacheCapacity = 0;
    assert(RenderBodyTableIsValid());
}

void DLNoteFreeRenderBodies(DLNote* note) {
    if (note == nullptr) return;
    DLNoteDataFreeRenderBodies(note->part.body, note->placementStart, note->placementEnd);
}

void DLFlushDeferredNoteFrees() {
    MutexGuard guard(&RenderCacheMutex);
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        DLNoteData* owner = RenderBodyTable[i].owner;
        DLNoteData* renderBody = RenderBodyTable[i].renderBody;
        if (owner == nullptr || renderBody == nullptr) continue;
        const bool kept = KeptForFepple(owner, renderBody);
        DLNoteDataRemoveRenderBody(owner, renderBody);
        if (!kept) DestroyRenderBody(renderBody);
    }
    RenderBodyCount = 0;
}

void DLReleasePlayedRenderBodies(float t, float loopEnd) {
    assert(MutexHeldByThisThread(&RenderCacheMutex));
    assert(RenderBodyTableIsValid());
    // At the loop's end nothing rendered for this pass is needed again: the next pass renders anew.
    const bool passEnded = !(t < loopEnd - 0.001f) && loopEnd > 0.0f && !PlaybackPreviewing &&
                           static_cast<float>(DLPlaybackStartTime(true)) < loopEnd - 0.001f;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        RenderBodyTableEntry entry = RenderBodyTable[i];
        if (entry.neededUntil <= t || passEnded) {
            if (ReleaseRenderBody(entry.owner, entry.renderBody)) continue;
        }
        // A render body whose owner lost its array was freed with it.
        if (entry.owner->renderCache == nullptr) continue;
        RenderBodyTable[kept++] = entry;
    }
    RenderBodyCount = kept;
    assert(RenderBodyTableIsValid());
}
