// The two point pools of a worker's block state: fixed arrays of partial points cut into equal slots,
// handed out as runs for partial tracks and given back when a track ends or moves. A long pool of runs
// spanning the block and a short pool of 32-point runs; each keeps a used flag per slot and a free
// cursor before which no slot is free, so searches stay short. No allocation after set-up and no
// lock: a pool belongs to one worker.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/analysis/analysis_records.h"

struct DLBlockState;

// Slots of each pool.
constexpr uint32_t kPoolSlots = 7680;
// Points of a short-pool run; a request of 1..kShortRunPoints points is served from the short pool.
constexpr uint32_t kShortRunPoints = 32;

// One pool: slotCount slots of slotLength points each. A slot of a page or more starts on a page
// boundary (its stride rounded up to whole pages): a run's points are written from its first on, so
// a short run then touches the fewest pages; smaller slots lie packed.
struct DLPointPool {
    DLPartialPoint* points;  // the first slot; slot s starts slotStride x s bytes further on
    uint8_t* used;           // one flag a slot: 1 handed out
    uint32_t slotCount;
    uint32_t slotLength;     // points of a run
    uint32_t freeCursor;     // no free slot lies before it
    size_t slotStride;       // bytes from one slot's start to the next
    size_t mappedBytes;      // length of the page mapping of a page-aligned pool; 0 when allocated
    uint8_t* readyPages;     // page-aligned pool: the leading pages of each slot made resident so far
    size_t readyBytes;       // packed pool: the bytes from the start made resident so far
};

// Makes a pool of slotCount zeroed runs of slotLength points. False (nothing kept) when memory runs out.
bool DLPointPoolInit(DLPointPool* pool, uint32_t slotCount, uint32_t slotLength);
// Releases a pool's arrays; the pool may be made again.
void DLPointPoolFree(DLPointPool* pool);
// Marks every slot free and puts the cursor at the start (the points keep their values).
void DLPointPoolClear(DLPointPool* pool);

// True as soon as n free slots of the long pool are counted from its free cursor on.
bool DLPoolHasFree(const DLBlockState* state, uint32_t n);

// A run of the pool for the length (the short pool for 1..32 points, the long pool otherwise): the
// first free slot from the cursor is marked used, the cursor moves on by one, and the slot's first
// point is returned. Null, nothing changed, when that pool has no free slot. A run is written from its
// first point on, so the page of that point is made resident here in one call the first time its slot
// is handed out (a packed pool's pages a few at a time), rather than by a first-touch fault.
DLPartialPoint* DLPoolAlloc(DLBlockState* state, uint32_t length);

// Makes resident the pages of a run's first `points` points that its slot has not had resident yet,
// in one call, before they are written in one go. A run outside the long pool is left as it is.
void DLPoolPrepareRun(DLBlockState* state, DLPartialPoint* run, uint32_t points);

// Gives a run back: when it lies inside a pool (the long pool tested first) its slot is marked free
// and that pool's cursor becomes min(cursor, slot). A pointer outside both pools changes nothing.
void DLPoolFree(DLBlockState* state, const DLPartialPoint* run);

// Whether a run lies inside the long (first) or the short (second) pool of the state.
bool DLInLongPool(const DLBlockState* state, const DLPartialPoint* run);
bool DLInShortPool(const DLBlockState* state, const DLPartialPoint* run);
