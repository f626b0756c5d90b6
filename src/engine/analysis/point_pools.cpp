// The point pools of a block state (see point_pools.h). The arrays are made zeroed with calloc, so the
// pages of a large pool that no run ever touches cost no memory.
#include "engine/analysis/point_pools.h"

#include <cstdlib>

#include "engine/analysis/block_state.h"

namespace {

bool InPool(const DLPointPool& pool, const DLPartialPoint* run) {
    if (pool.points == nullptr || run == nullptr) return false;
    const DLPartialPoint* end = pool.points + static_cast<size_t>(pool.slotCount) * pool.slotLength;
    return run >= pool.points && run < end;
}

DLPartialPoint* TakeSlot(DLPointPool& pool) {
    if (pool.points == nullptr) return nullptr;
    for (uint32_t slot = pool.freeCursor; slot < pool.slotCount; ++slot) {
        if (pool.used[slot] != 0) continue;
        pool.used[slot] = 1;
        pool.freeCursor = slot + 1;
        return pool.points + static_cast<size_t>(slot) * pool.slotLength;
    }
    return nullptr;
}

void GiveSlot(DLPointPool& pool, const DLPartialPoint* run) {
    const uint32_t slot = static_cast<uint32_t>((run - pool.points) / pool.slotLength);
    pool.used[slot] = 0;
    if (slot < pool.freeCursor) pool.freeCursor = slot;
}

}  // namespace

bool DLPointPoolInit(DLPointPool* pool, uint32_t slotCount, uint32_t slotLength) {
    DLPointPool made{};
    const size_t points = static_cast<size_t>(slotCount) * slotLength;
    made.points = static_cast<DLPartialPoint*>(std::calloc(points == 0 ? 1 : points, sizeof(DLPartialPoint)));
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
    std::free(pool->points);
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
