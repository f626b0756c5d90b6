// The point pools of a block state (see point_pools.h). The arrays are made zeroed (calloc, or a page
// mapping for page-aligned slots), so the pages of a large pool that no run ever touches cost no memory.
#include "engine/analysis/point_pools.h"

#include <sys/mman.h>

#include <cstdlib>

#include "engine/analysis/block_state.h"

namespace {

constexpr size_t kPageBytes = 4096;

// Bytes of a run's points from the pool's start, or -1 for a pointer outside the pool.
int64_t OffsetInPool(const DLPointPool& pool, const DLPartialPoint* run) {
    if (pool.points == nullptr || run == nullptr) return -1;
    const auto start = reinterpret_cast<uintptr_t>(pool.points);
    const auto at = reinterpret_cast<uintptr_t>(run);
    if (at < start || at - start >= static_cast<size_t>(pool.slotCount) * pool.slotStride) return -1;
    return static_cast<int64_t>(at - start);
}

bool InPool(const DLPointPool& pool, const DLPartialPoint* run) { return OffsetInPool(pool, run) >= 0; }

DLPartialPoint* SlotRun(const DLPointPool& pool, uint32_t slot) {
    return reinterpret_cast<DLPartialPoint*>(reinterpret_cast<unsigned char*>(pool.points) + slot * pool.slotStride);
}

DLPartialPoint* TakeSlot(DLPointPool& pool) {
    if (pool.points == nullptr) return nullptr;
    for (uint32_t slot = pool.freeCursor; slot < pool.slotCount; ++slot) {
        if (pool.used[slot] != 0) continue;
        pool.used[slot] = 1;
        pool.freeCursor = slot + 1;
        return SlotRun(pool, slot);
    }
    return nullptr;
}

void GiveSlot(DLPointPool& pool, const DLPartialPoint* run) {
    const uint32_t slot = static_cast<uint32_t>(static_cast<size_t>(OffsetInPool(pool, run)) / pool.slotStride);
    pool.used[slot] = 0;
    if (slot < pool.freeCursor) pool.freeCursor = slot;
}

}  // namespace

bool DLPointPoolInit(DLPointPool* pool, uint32_t slotCount, uint32_t slotLength) {
    DLPointPool made{};
    const size_t runBytes = static_cast<size_t>(slotLength) * sizeof(DLPartialPoint);
    if (runBytes >= kPageBytes) {
        made.slotStride = (runBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
        made.mappedBytes = made.slotStride * slotCount;
        void* mapped = mmap(nullptr, made.mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            made.mappedBytes = 0;
        } else {
            made.points = static_cast<DLPartialPoint*>(mapped);
        }
    } else {
        made.slotStride = runBytes;
        const size_t points = static_cast<size_t>(slotCount) * slotLength;
        made.points = static_cast<DLPartialPoint*>(std::calloc(points == 0 ? 1 : points, sizeof(DLPartialPoint)));
    }
    made.used = static_cast<uint8_t*>(std::calloc(slotCount == 0 ? 1 : slotCount, 1));
    if (made.points == nullptr || made.used == nullptr) {
        DLPointPoolFree(&made);
        return false;
    }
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
    *pool = DLPointPool{};
}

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

bool DLInLongPool(const DLBlockState* state, const DLPartialPoint* run) { return InPool(state->longPool, run); }

bool DLInShortPool(const DLBlockState* state, const DLPartialPoint* run) { return InPool(state->shortPool, run); }
