// The two slot pools of the editing view: process-wide blocks of 1024 value slots (16384 bytes each),
// numbered 1 and 2, out of which short-lived effect entries take their slot arrays without an
// allocation each, and which are handed back whole by a reset. A block is allocated on first use and
// kept to the end of the process. Not synchronised: only the main thread takes slots and resets.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Bytes and slots of one pool's block.
constexpr uint32_t kEffectSlotPoolBytes = 16384;
constexpr uint32_t kEffectSlotPoolSlots = kEffectSlotPoolBytes / sizeof(EffectSlot);
static_assert(kEffectSlotPoolSlots == 1024, "a pool block holds 1024 slots");

// Takes 2n zeroed slots (an entry's current slots, then its base slots) from pool 1 or 2. The block
// is made on first use. Returns the first slot, or null when pool is not 1 or 2, the block cannot be
// made, or the pool cannot serve the request (its used count plus 2n would pass 1023); the pool is
// then unchanged and the caller goes to the heap.
EffectSlot* EffectSlotPoolTake(int32_t pool, uint32_t n);

// True when slots lies inside the block of pool 1 or pool 2 (from its start up to, not including,
// start + 16384 bytes).
bool EffectSlotPoolHolds(const EffectSlot* slots);

// Slots of pool 1 or 2 in use; 0 for any other number.
uint32_t EffectSlotPoolUsed(int32_t pool);

// Makes every slot of pool 1 or 2 free again (other numbers: nothing). The caller guarantees that no
// live entry still uses the pool's slots.
void EffectSlotPoolReset(int32_t pool);
