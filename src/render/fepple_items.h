// Fepple items: while a loop pass plays, one item per note body gathers the frames the mixer rendered
// for it, so that the pass can be kept as the notes of a Fepple cut. The note body points to its item
// (DLNoteData::feppleItem); render-body bookkeeping asks whether an item holds a render body before it
// destroys one. Relies on render/render_bodies.h and render/playback_render_state.h. The item list is
// guarded by the render-cache lock (the mixer holds it while it records and ends a pass).
#pragma once

#include <cstdint>

struct DLNoteData;

// One note body recorded in a loop pass (32 bytes on the record's own platform).
struct FeppleItem {
    float startSeconds;       // track time of the accumulated body's frame 0
    float frameStepSeconds;   // seconds per frame of the accumulated body
    uint32_t framesFilled;    // frames of the accumulated body holding played audio
    DLNoteData* renderBody;   // the accumulated render body; null once a Fepple note took it
    DLNoteData* owner;        // the note body the item belongs to; null once forgotten
};

// The items of the running pass, in order of their first recording.
extern FeppleItem** FeppleItems;
extern uint32_t FeppleItemCount;

// Slots the item list grows by.
constexpr uint32_t kFeppleItemGrowth = 16384;
// Render-body flag cleared when an item takes a render body.
constexpr int16_t kRenderBodyFeppleClear = 1024;
// DLFeppleRecord flags bit 0: the render body leaves RenderBodyTable only when it is its last entry.
constexpr uint32_t kFeppleRecordLastEntryOnly = 1;

// True when the note body's Fepple item holds that render body.
bool FeppleItemHolds(const DLNoteData* noteBody, const DLNoteData* renderBody);

// Records a played render body of noteBody while the loop is active (nothing otherwise). A note body
// without an item gets one: start time windowStart, frame step `step`, no frame filled, the render body
// (its flag 1024 cleared, its baked effects and frame durations dropped) and the note body as owner;
// a failed append leaves it unrecorded. The item is then extended to the frames of
// [max(windowStart, t0), min(windowEnd, t1)] (first = round((a - start) / step), not below 0; last =
// round((b - start) / step)): its body grows to last frames when needed, frames between the filled
// count and first are made silent, and the filled count becomes max(filled, last). A new item's render
// body leaves RenderBodyTable (with kFeppleRecordLastEntryOnly only when it is the last entry). A note
// body with an item has the window's frames of renderBody copied into its accumulated body (harmonic and
// layer counts growing to the larger of the two). Caller holds RenderCacheMutex.
void DLFeppleRecord(DLNoteData* noteBody, DLNoteData* renderBody, float windowStart, float windowEnd,
                    uint32_t flags, float t0, float step, float t1);

// Under RenderCacheMutex: each item's accumulated body leaves its owner's render-body array (the
// owner's item pointer cleared) and is destroyed, and the item freed; the list is then empty.
void DLFeppleItemsFree();

// Under RenderCacheMutex: clears the owner of every item that belongs to the note body and holds the
// render body of the note body's item, so that freeing the items later does not touch the freed body.
// Called when a note body's render bodies are freed.
void DLFeppleItemsForget(DLNoteData* noteBody);

// Sorts the items by start time (adjacent swaps, equal starts keep their order).
void FeppleItemsSortByStart();
