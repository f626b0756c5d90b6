// The point pools of a block state (see point_pools.h). The arrays are made zeroed (calloc, or a page
// mapping for page-aligned slots), so the pages of a large pool that no run ever touches cost no memory.
#include "engine/analysis/point_pools.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"

namespace {

constexpr size_t kPageBytes = 4096;
// A packed pool's pages are made resident this many at a time as its handed-out slots reach them.
constexpr size_t kPackedReadyPages = 16;

// Bytes of a run's points from the pool's start, or -1 for a pointer outside the pool.
int64_t OffsetInPool(const DLPointPool& pool, const DLPartialPoint* run) {
    // Callers rely on -1 for a null run and for a pool never made, so both can be asked about
    // without a check beforehand.
    if (pool.points == nullptr || run == nullptr) return -1;
    const auto start = reinterpret_cast<uintptr_t>(pool.points);
    const auto at = reinterpret_cast<uintptr_t>(run);
    // Testing the lower bound first keeps the unsigned difference from wrapping. An address in the
    // middle of a slot counts as inside the pool.
    if (at < start || at - start >= static_cast<size_t>(pool.slotCount) * pool.slotStride) return -1;
    return static_cast<int64_t>(at - start);
}

bool InPool(const DLPointPool& pool, const DLPartialPoint* run) { return OffsetInPool(pool, run) >= 0; }

DLPartialPoint* SlotRun(const DLPointPool& pool, uint32_t slot) {
    return reinterpret_cast<DLPartialPoint*>(reinterpret_cast<unsigned char*>(pool.points) + slot * pool.slotStride);
}

// The first page of a page-aligned slot, or the packed pool's pages through the slot's end (and a few
// after it: slots are handed out lowest first), made resident unless they already are.
void ReadySlot(DLPointPool& pool, uint32_t slot) {
    if (pool.readyPages != nullptr) {
        if (pool.readyPages[slot] != 0) return;
        DLPopulateWrittenRange(SlotRun(pool, slot), 1);
        pool.readyPages[slot] = 1;
        return;
    }
    const size_t total = static_cast<size_t>(pool.slotCount) * pool.slotStride;
    const size_t end = static_cast<size_t>(slot + 1) * pool.slotStride;
    if (end <= pool.readyBytes || pool.slotStride == 0) return;
    // Each call reaches at least kPackedReadyPages pages (65536 bytes) past what is ready, or to
    // the pool's end, so many small slots share one call.
    const size_t through = std::min(total, std::max(end, pool.readyBytes + kPackedReadyPages * kPageBytes));
    auto* base = reinterpret_cast<unsigned char*>(pool.points);
    DLPopulateWrittenRange(base + pool.readyBytes, through - pool.readyBytes);
    // The page holding the last byte is resident in full.
    const size_t pageEnd = (reinterpret_cast<uintptr_t>(base + through) + kPageBytes - 1) / kPageBytes * kPageBytes;
    // The pool's start need not lie on a page boundary, so the rounding is done on the address.
    // With the start 16 bytes into a page and through = 65536, the end rounds up to 69632 and
    // readyBytes becomes 69616, so the next range begins on a boundary.
    pool.readyBytes = std::min(total, static_cast<size_t>(pageEnd - reinterpret_cast<uintptr_t>(base)));
}

DLPartialPoint* TakeSlot(DLPointPool& pool) {
    if (pool.points == nullptr) return nullptr;
    for (uint32_t slot = pool.freeCursor; slot < pool.slotCount; ++slot) {
        if (pool.used[slot] != 0) continue;
        pool.used[slot] = 1;
        // Every slot from the old cursor up to this one was found used, so moving past it keeps
        // the rule that no free slot lies before the cursor. The points are not cleared: a reused
        // slot still holds its last run's values.
        pool.freeCursor = slot + 1;
        ReadySlot(pool, slot);
        return SlotRun(pool, slot);
    }
    return nullptr;
}

void GiveSlot(DLPointPool& pool, const DLPartialPoint* run) {
    // The run must lie in this pool, as the -1 for an outside pointer would become a huge slot
    // number. The division rounds down, so any address in the slot finds it: offset 9000 with
    // stride 4096 is slot 2.
    const uint32_t slot = static_cast<uint32_t>(static_cast<size_t>(OffsetInPool(pool, run)) / pool.slotStride);
    pool.used[slot] = 0;
    if (slot < pool.freeCursor) pool.freeCursor = slot;
}

}  // namespace

// The pool is built in a local and copied out only when complete, so a failure leaves *pool as it
// was. A pool that already owns arrays must be freed first, because the copy overwrites its
// pointers.
bool DLPointPoolInit(DLPointPool* pool, uint32_t slotCount, uint32_t slotLength) {
    DLPointPool made{};
    const size_t runBytes = static_cast<size_t>(slotLength) * sizeof(DLPartialPoint);
    if (runBytes >= kPageBytes) {
        // Rounds up to whole pages: a run of 5000 bytes gets a stride of 8192.
        made.slotStride = (runBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
        made.mappedBytes = made.slotStride * slotCount;
        void* mapped = mmap(nullptr, made.mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            // A zero here sends DLPointPoolFree to free with a null pointer instead of munmap.
            made.mappedBytes = 0;
        } else {
            made.points = static_cast<DLPartialPoint*>(mapped);
        }
    } else {
        made.slotStride = runBytes;
        const size_t points = static_cast<size_t>(slotCount) * slotLength;
        // At least one element is requested, so a null result means failure and not an empty pool.
        made.points = static_cast<DLPartialPoint*>(std::calloc(points == 0 ? 1 : points, sizeof(DLPartialPoint)));
    }
    made.used = static_cast<uint8_t*>(std::calloc(slotCount == 0 ? 1 : slotCount, 1));
    if (made.mappedBytes != 0) made.readyPages = static_cast<uint8_t*>(std::calloc(slotCount == 0 ? 1 : slotCount, 1));
    if (made.points == nullptr || made.used == nullptr || (made.mappedBytes != 0 && made.readyPages == nullptr)) {
        DLPointPoolFree(&made);
        return false;
    }
    // Runs of no points have stride 0; with no slots either, OffsetInPool rejects every pointer
    // and nothing divides by that stride.
    made.slotCount = slotLength == 0 ? 0 : slotCount;
    made.slotLength = slotLength;
    *pool = made;
    return true;
}

void DLPointPoolFree(DLPointPool* pool) {
    if (pool->mappedBytes != 0) {
        munmap(pool->points, pool->mappedBytes);
    } else {
        std::free(pool->points);
    }
    std::free(pool->used);
    std::free(pool->readyPages);
    *pool = DLPointPool{};
}

// The readiness records stay as they are, since clearing the flags does not give pages back; slots
// handed out again skip that work.
void DLPointPoolClear(DLPointPool* pool) {
    for (uint32_t slot = 0; slot < pool->slotCount; ++slot) pool->used[slot] = 0;
    pool->freeCursor = 0;
}

bool DLPoolHasFree(const DLBlockState* state, uint32_t n) {
    const DLPointPool& pool = state->longPool;
    if (n == 0) return true;
    uint32_t found = 0;
    for (uint32_t slot = pool.freeCursor; slot < pool.slotCount; ++slot) {
        if (pool.used[slot] != 0) continue;
        if (++found >= n) return true;
    }
    return false;
}

DLPartialPoint* DLPoolAlloc(DLBlockState* state, uint32_t length) {
    // The length only chooses the pool and must fit its slotLength. Length 0 goes to the long
    // pool, and a full short pool does not fall back to the long one.
    const bool isShort = length >= 1 && length <= kShortRunPoints;
    return TakeSlot(isShort ? state->shortPool : state->longPool);
}

void DLPoolFree(DLBlockState* state, const DLPartialPoint* run) {
    if (InPool(state->longPool, run)) {
        GiveSlot(state->longPool, run);
        return;
    }
    if (InPool(state->shortPool, run)) GiveSlot(state->shortPool, run);
}

void DLPoolPrepareRun(DLBlockState* state, DLPartialPoint* run, uint32_t points) {
    DLPointPool& pool = state->longPool;
    const int64_t offset = OffsetInPool(pool, run);
    if (offset < 0 || pool.readyPages == nullptr || points == 0) return;
    const uint32_t slot = static_cast<uint32_t>(static_cast<size_t>(offset) / pool.slotStride);
    const size_t from = static_cast<size_t>(offset) - static_cast<size_t>(slot) * pool.slotStride;
    const size_t bytes = std::min(static_cast<size_t>(points) * sizeof(DLPartialPoint), pool.slotStride - from);
    // Pages are counted from the slot's start, since readyPages records a leading stretch. From
    // 5000 with 6000 bytes ends at 11000, so 3 pages; with 1 ready, the call covers the second and
    // third.
    const size_t pages = (from + bytes + kPageBytes - 1) / kPageBytes;
    const size_t ready = pool.readyPages[slot];
    if (pages <= ready) return;
    unsigned char* slotStart = reinterpret_cast<unsigned char*>(pool.points) + static_cast<size_t>(slot) * pool.slotStride;
    DLPopulateWrittenRange(slotStart + ready * kPageBytes, (pages - ready) * kPageBytes);
    // The count is a byte, so it stops at 255: after 300 pages, a later call for the same 300
    // requests the last 45 again.
    pool.readyPages[slot] = static_cast<uint8_t>(std::min<size_t>(pages, 255));
}

bool DLInLongPool(const DLBlockState* state, const DLPartialPoint* run) { return InPool(state->longPool, run); }

bool DLInShortPool(const DLBlockState* state, const DLPartialPoint* run) { return InPool(state->shortPool, run); }
