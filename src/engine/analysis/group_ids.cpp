// The group ids (see group_ids.h). The process-wide counter's mutex is created once under
// std::call_once because the first worker to need an id may be any of them.
#include "engine/analysis/group_ids.h"

#include <bit>
#include <cassert>
#include <mutex>
#include <vector>

#include "engine/analysis/block_state.h"

MutexHandle GroupIdMutex = nullptr;
int32_t DLGroupIdCounter = 1;

namespace {

std::once_flag groupIdMutexMade;

// A ranged id is 2^30 + (slot << localBits) + the block's count before it: the slot is the block's place
// in the run (section by section, block by block), localBits what the slots leave of 30 bits. The
// counter's ids stay far below 2^30, so a ranged id is never one a note of an earlier run keeps.
constexpr uint32_t kRangedIdBits = 30;
constexpr uint32_t kRangedIdFlag = 1u << kRangedIdBits;

// The run's ranges. Written by the starting thread before the workers take blocks and read after they
// stopped; each slot's count is written only by the worker analysing that block.
struct RunRanges {
    std::vector<uint32_t> sectionFirstSlot;  // one a section
    std::vector<uint32_t> taken;             // ids taken, one a slot
    std::vector<uint32_t> takenBefore;       // ids taken by the slots before, one a slot: made by DLRunGroupId
    uint32_t localBits = 0;
    uint32_t firstNumber = 0;                // the counter's next id when the run started
};
RunRanges run;

// Reads the counter and advances it by count under GroupIdMutex; returns the value read.
int32_t TakeFromCounter(uint32_t count) {
    std::call_once(groupIdMutexMade, [] {
        if (GroupIdMutex == nullptr) CreateRecursiveMutex(&GroupIdMutex);
    });
    MutexGuard guard(&GroupIdMutex);
    const int32_t id = DLGroupIdCounter;
    DLGroupIdCounter += static_cast<int32_t>(count);
    return id;
}

}  // namespace

int32_t DLTakeGroupId(DLBlockState* state) {
    if (state == nullptr || state->groupIdBase == 0) return TakeFromCounter(1);
    const uint32_t local = state->groupIdsTaken++;
    // A range holds 2^localBits ids: at least 2^15 for a file of fewer than 2^15 blocks (about six hours),
    // far more than a block's groups.
    assert(local < (1u << run.localBits));
    run.taken[state->groupIdSlot] = state->groupIdsTaken;
    return static_cast<int32_t>(state->groupIdBase + local);
}

void DLStartRunGroupIds(std::span<const uint32_t> sectionBlocks) {
    run.sectionFirstSlot.clear();
    uint32_t slots = 0;
    for (const uint32_t blocks : sectionBlocks) {
        run.sectionFirstSlot.push_back(slots);
        slots += blocks;
    }
    run.taken.assign(slots, 0);
    run.takenBefore.clear();
    const auto slotBits = static_cast<uint32_t>(std::bit_width(slots));
    run.localBits = slotBits < kRangedIdBits ? kRangedIdBits - slotBits : 0;
    run.firstNumber = static_cast<uint32_t>(TakeFromCounter(0));
}

void DLBeginBlockGroupIds(DLBlockState* state) {
    state->groupIdBase = 0;
    state->groupIdSlot = 0;
    state->groupIdsTaken = 0;
    if (state->section < 0 || static_cast<size_t>(state->section) >= run.sectionFirstSlot.size()) return;
    const uint32_t slot = run.sectionFirstSlot[state->section] + static_cast<uint32_t>(state->block - state->firstBlock);
    if (slot >= run.taken.size() || run.localBits == 0) return;
    state->groupIdSlot = slot;
    state->groupIdBase = kRangedIdFlag + (slot << run.localBits);
}

uint32_t DLRunGroupId(uint32_t id) {
    if (run.localBits == 0 || id < kRangedIdFlag || id >= 2 * kRangedIdFlag) return id;
    const uint32_t slot = (id - kRangedIdFlag) >> run.localBits;
    if (slot >= run.taken.size()) return id;
    if (run.takenBefore.size() != run.taken.size()) {
        run.takenBefore.assign(run.taken.size(), 0);
        for (size_t s = 1; s < run.taken.size(); ++s) run.takenBefore[s] = run.takenBefore[s - 1] + run.taken[s - 1];
    }
    const uint32_t local = (id - kRangedIdFlag) & ((1u << run.localBits) - 1);
    return run.firstNumber + run.takenBefore[slot] + local;
}

void DLEndRunGroupIds() {
    uint32_t total = 0;
    for (const uint32_t count : run.taken) total += count;
    // The run's numbers are the counter's: the next run, or the capture road, goes on after them.
    if (total > 0) TakeFromCounter(total);
    run.sectionFirstSlot.clear();
    run.taken.clear();
    run.takenBefore.clear();
    run.localBits = 0;
}
