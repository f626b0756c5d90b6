// Fepple items (see fepple_items.h). Under RenderCacheMutex.
#include "render/effects/baked_effects.h"
#include "render/fepple_items.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_data.h"
#include "document/effects/effect_list.h"
#include "document/render_cache_lock.h"
#include "render/playback_render_state.h"
#include "render/render_bodies.h"

// Array of owned items, allocated by AppendItem. Slots from FeppleItemCount up to itemCapacity
// hold no live item, so loops must stop at the count.
FeppleItem** FeppleItems = nullptr;
uint32_t FeppleItemCount = 0;

namespace {

// Slots allocated in FeppleItems. It keeps its value when the items are freed, so the next pass
// fills the same array without allocating again.
uint32_t itemCapacity = 0;

// Takes ownership of the item only when it returns true; on false the list is unchanged and the
// caller still has to delete the item.
bool AppendItem(FeppleItem* item) {
    if (FeppleItemCount == itemCapacity) {
        const uint32_t grown = itemCapacity + kFeppleItemGrowth;
        // The first call passes null, which realloc treats as a plain allocation. The result goes
        // into a local first because a failed realloc leaves the old array valid, and FeppleItems
        // must go on pointing to it. Capacity runs 0, 16384, 32768 and so on.
        auto* items = static_cast<FeppleItem**>(std::realloc(FeppleItems, sizeof(FeppleItem*) * grown));
        if (items == nullptr) return false;
        FeppleItems = items;
        itemCapacity = grown;
    }
    FeppleItems[FeppleItemCount++] = item;
    return true;
}

void DestroyBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

// Takes the render body's entry out of RenderBodyTable: the first entry listing it, or with lastOnly
// only when that entry is the last one.
void LeaveTable(const DLNoteData* renderBody, bool lastOnly) {
    if (lastOnly) {
        if (RenderBodyCount > 0 && RenderBodyTable[RenderBodyCount - 1].renderBody == renderBody) --RenderBodyCount;
        return;
    }
    for (uint32_t i = 0; i < RenderBodyCount; ++i) {
        if (RenderBodyTable[i].renderBody != renderBody) continue;
        // Closes the gap by moving later entries down one, so the table keeps its order.
        for (uint32_t j = i + 1; j < RenderBodyCount; ++j) RenderBodyTable[j - 1] = RenderBodyTable[j];
        --RenderBodyCount;
        return;
    }
}

// Silences frames [from, to) of every harmonic and layer of the body.
void SilenceFrames(DLNoteData* body, int32_t from, int32_t to) {
    const int32_t frames = NoteDataFrameCount(body);
    from = std::max(from, 0);
    to = std::min(to, frames);
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            for (int32_t t = from; t < to; ++t) harmonic->amplitude[size_t{l} * static_cast<size_t>(frames) + t] = 0;
        }
    }
}

// Grows the body to `frames` frames and, when given, to the harmonic and layer counts of `like`.
bool GrowBody(DLNoteData* body, int32_t frames, const DLNoteData* like) {
    uint8_t layers[kMaxHarmonics];
    std::memcpy(layers, body->layerCounts, sizeof layers);
    uint32_t harmonics = body->harmonicCount;
    bool more = NoteDataFrameCount(body) < frames;
    if (like != nullptr) {
        for (uint32_t h = 0; h < like->harmonicCount; ++h) {
            if (h >= harmonics || like->layerCounts[h] > layers[h]) more = true;
            // Counts past the body's own harmonicCount are not in use, so they are overwritten
            // before the maximum below could pick up a leftover value.
            if (h >= harmonics) layers[h] = like->layerCounts[h];
            layers[h] = std::max(layers[h], like->layerCounts[h]);
        }
        harmonics = std::max<uint32_t>(harmonics, like->harmonicCount);
    }
    if (!more) return true;
    const int32_t target = std::max(frames, NoteDataFrameCount(body));
    if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(target), harmonics, layers, kKeepPercussion, 0.0) == 0) {
        return false;
    }
    // The counts change only after the rebuild has succeeded, so a failure leaves them describing
    // the old arrays.
    body->harmonicCount = static_cast<uint8_t>(harmonics);
    body->endFrame = body->firstFrame + target;
    return true;
}

// Copies frames [first, last) of every harmonic and layer the source has into the item's body.
void CopyFrames(DLNoteData* dest, const DLNoteData* source, int32_t first, int32_t last) {
    const int32_t destFrames = NoteDataFrameCount(dest);
    const int32_t sourceFrames = NoteDataFrameCount(source);
    const int32_t destPitch = NoteDataPitchFrameCount(dest);
    const int32_t sourcePitch = NoteDataPitchFrameCount(source);
    last = std::min({last, destFrames, sourceFrames});
    for (int32_t t = std::max(first, 0); t < last; ++t) {
        if (t < destPitch && t < sourcePitch && dest->pitch != nullptr && source->pitch != nullptr) {
            dest->pitch[t] = source->pitch[t];
        }
        if (t < destPitch && t < sourcePitch && dest->formant != nullptr && source->formant != nullptr) {
            dest->formant[t] = source->formant[t];
        }
    }
    const uint32_t harmonics = std::min(dest->harmonicCount, source->harmonicCount);
    for (uint32_t h = 0; h < harmonics; ++h) {
        DLHarmonicData* to = dest->harmonics[h];
        const DLHarmonicData* from = source->harmonics[h];
        if (to == nullptr || from == nullptr) continue;
        const uint32_t layers = std::min(dest->layerCounts[h], source->layerCounts[h]);
        for (uint32_t l = 0; l < layers; ++l) {
            // Layers lie one after another, each as long as its own body's frame count, so the two
            // sides need separate offsets. With 100 destination and 80 source frames, frame 5 of
            // layer 1 is at 105 and 85.
            const size_t d = size_t{l} * static_cast<size_t>(destFrames);
            const size_t s = size_t{l} * static_cast<size_t>(sourceFrames);
            for (int32_t t = std::max(first, 0); t < last; ++t) {
                to->amplitude[d + t] = from->amplitude[s + t];
                to->phase[d + t] = from->phase[s + t];
                to->pan[d + t] = from->pan[s + t];
            }
            // Frequencies are stored per pitch frame, whose count can differ from the amplitude
            // frames, hence their own offsets and limit.
            const size_t dp = size_t{l} * static_cast<size_t>(destPitch);
            const size_t sp = size_t{l} * static_cast<size_t>(sourcePitch);
            for (int32_t t = std::max(first, 0); t < std::min({last, destPitch, sourcePitch}); ++t) {
                to->frequency[dp + t] = from->frequency[sp + t];
            }
        }
    }
}

}  // namespace

bool FeppleItemHolds(const DLNoteData* noteBody, const DLNoteData* renderBody) {
    if (noteBody == nullptr || noteBody->feppleItem == nullptr) return false;
    return noteBody->feppleItem->renderBody == renderBody;
}

void DLFeppleRecord(DLNoteData* noteBody, DLNoteData* renderBody, float windowStart, float windowEnd,
                    uint32_t flags, float t0, float step, float t1) {
    if (PlaybackLoop.active == 0 || noteBody == nullptr || renderBody == nullptr || step <= 0.0f) return;
    FeppleItem* item = noteBody->feppleItem;
    const bool fresh = item == nullptr;
    if (fresh) {
        item = new (std::nothrow) FeppleItem{windowStart, step, 0, renderBody, noteBody};
        if (item == nullptr) return;
        renderBody->flags = static_cast<int16_t>(renderBody->flags & ~kRenderBodyFeppleClear);
        if (!AppendItem(item)) {
            delete item;
            return;
        }
        // Set only once the list holds the item, so a note body never points to one that
        // DLFeppleItemsFree would miss.
        noteBody->feppleItem = item;
        DLDropBakedEffects(renderBody);
    }
    const float a = std::max(windowStart, t0);
    const float b = std::min(windowEnd, t1);
    // Rounding to the nearest frame keeps float error from shifting the window by one. With start
    // 10.0, step 0.01 and a window of 10.5 to 10.8, first is 50 and last is 80; if 30 frames were
    // filled, 30 to 49 are silenced below.
    const int32_t first = std::max(0, static_cast<int32_t>(std::lround((a - item->startSeconds) / step)));
    const int32_t last = static_cast<int32_t>(std::lround((b - item->startSeconds) / step));
    DLNoteData* body = item->renderBody;
    if (body == nullptr || !GrowBody(body, last, fresh ? nullptr : renderBody)) return;
    if (item->framesFilled > 0) SilenceFrames(body, static_cast<int32_t>(item->framesFilled), first);
    // A fresh item's body is renderBody itself and already holds the frames.
    if (!fresh && renderBody != body) CopyFrames(body, renderBody, first, last);
    // A negative last is raised to 0 before the cast, as it would otherwise become a huge unsigned
    // count.
    item->framesFilled = std::max<uint32_t>(item->framesFilled, static_cast<uint32_t>(std::max(last, 0)));
    if (fresh) LeaveTable(renderBody, (flags & kFeppleRecordLastEntryOnly) != 0);
}

void DLFeppleItemsFree() {
    MutexGuard guard(&RenderCacheMutex);
    for (uint32_t i = 0; i < FeppleItemCount; ++i) {
        FeppleItem* item = FeppleItems[i];
        if (item == nullptr) continue;
        if (item->owner != nullptr) {
            // The owner must drop its reference before the body is destroyed below, or its array
            // would keep a dangling pointer.
            if (item->renderBody != nullptr) DLNoteDataRemoveRenderBody(item->owner, item->renderBody);
            item->owner->feppleItem = nullptr;
        }
        DestroyBody(item->renderBody);
        delete item;
    }
    FeppleItemCount = 0;
}

void DLFeppleItemsForget(DLNoteData* noteBody) {
    if (noteBody == nullptr || noteBody->feppleItem == nullptr) return;
    MutexGuard guard(&RenderCacheMutex);
    const DLNoteData* held = noteBody->feppleItem->renderBody;
    for (uint32_t i = 0; i < FeppleItemCount; ++i) {
        FeppleItem* item = FeppleItems[i];
        // The item stays in the list with its render body; DLFeppleItemsFree then skips the
        // owner's part but still destroys that body.
        if (item != nullptr && item->owner == noteBody && item->renderBody == held) item->owner = nullptr;
    }
}

void FeppleItemsSortByStart() {
    for (uint32_t pass = 1; pass < FeppleItemCount; ++pass) {
        bool swapped = false;
        // Each pass carries the latest remaining start to the end, so the range shrinks by one.
        // Starts 3, 1, 2 become 1, 2, 3 in the first pass, and the second swaps nothing and
        // returns. Entries must not be null.
        for (uint32_t i = 0; i + pass < FeppleItemCount; ++i) {
            if (FeppleItems[i]->startSeconds > FeppleItems[i + 1]->startSeconds) {
                std::swap(FeppleItems[i], FeppleItems[i + 1]);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}
