// The two slot pools of the editing view (see effect_pools.h). Main thread only.
#include "document/effects/effect_pools.h"

#include <cstdlib>
#include <cstring>

namespace {

struct EffectSlotPool {
    EffectSlot* block;  // kEffectSlotPoolSlots slots, made on first use, never freed
    uint32_t used;      // slots handed out since the last reset
};

EffectSlotPool SlotPools[2] = {};

EffectSlotPool* PoolOf(int32_t pool) { return pool == 1 || pool == 2 ? &SlotPools[pool - 1] : nullptr; }

// A pool serves a request only while it leaves the last slot of its block unused.
constexpr uint32_t kPoolServeLimit = kEffectSlotPoolSlots - 1;

}  // namespace

EffectSlot* EffectSlotPoolTake(int32_t pool, uint32_t n) {
    EffectSlotPool* record = PoolOf(pool);
    if (record == nullptr) return nullptr;
    if (uint64_t{record->used} + 2 * uint64_t{n} > kPoolServeLimit) return nullptr;
    if (record->block == nullptr) {
        record->block = static_cast<EffectSlot*>(std::malloc(kEffectSlotPoolBytes));
        if (record->block == nullptr) return nullptr;
    }
    EffectSlot* slots = record->block + record->used;
    // Slots come back by reset with whatever the last user left in them.
    std::memset(static_cast<void*>(slots), 0, sizeof(EffectSlot) * 2 * size_t{n});
    record->used += 2 * n;
    return slots;
}

bool EffectSlotPoolHolds(const EffectSlot* slots) {
    if (slots == nullptr) return false;
    const auto address = reinterpret_cast<uintptr_t>(slots);
    for (const EffectSlotPool& record : SlotPools) {
        if (record.block == nullptr) continue;
        const auto start = reinterpret_cast<uintptr_t>(record.block);
        if (address >= start && address < start + kEffectSlotPoolBytes) return true;
    }
    return false;
}

uint32_t EffectSlotPoolUsed(int32_t pool) {
    const EffectSlotPool* record = PoolOf(pool);
    return record != nullptr ? record->used : 0;
}

void EffectSlotPoolReset(int32_t pool) {
    if (EffectSlotPool* record = PoolOf(pool)) record->used = 0;
}
