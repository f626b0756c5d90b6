// The group ids that tie a note in progress (its partial tracks) together. Harmonic grouping, the band
// tracks and the onset splitting take them through DLTakeGroupId.
//
// A file fep's block takes its ids from a range of its own (DLBeginBlockGroupIds): the ids a block
// hands out depend only on the block and on its own analysis, never on how the workers' blocks overlap.
// Once every block is analysed, DLRunGroupId turns such an id into the run's number for it: the ids
// numbered one after the other, section by section and block by block (a section's lead-in block, the
// previous section's last block analysed again, counted at its section's start), from the process-wide
// counter's next id when the run started; DLEndRunGroupIds then advances the counter past them. A run
// of one worker so gets the ids it would have taken from the counter one by one.
//
// A state that no block of a file fep has set up (the capture road, a test's state) takes its ids from
// the process-wide counter under GroupIdMutex: unique across workers but in the order they happen to be
// taken. GroupIdMutex is taken alone (it holds nothing else while held).
#pragma once

#include <cstdint>
#include <span>

#include "platform/mutex.h"

struct DLBlockState;

// Guards DLGroupIdCounter. Made on first use under a one-time guard, so any worker may be first.
extern MutexHandle GroupIdMutex;
// The next id the process-wide counter hands out; ids start at 1 so that 0 keeps meaning "no group".
extern int32_t DLGroupIdCounter;

// The next id of the state's block (see above); the process-wide counter, read and advanced by one
// under GroupIdMutex, when the state holds no block range. The worker's thread.
int32_t DLTakeGroupId(DLBlockState* state);

// Starts a file fep's block ranges: sectionBlocks[s] is the number of blocks section s analyses, its
// lead-in block included. Forgets the ranges and counts of the run before and reads the counter's next
// id (the run's first number). Starting thread, before any worker takes a block.
void DLStartRunGroupIds(std::span<const uint32_t> sectionBlocks);
// Gives the state the range of its block (state->section, state->block, state->firstBlock) and starts
// its count; a block of no planned section (the capture road) or a run without ranges takes from the
// process-wide counter. The worker's thread, when it takes the block.
void DLBeginBlockGroupIds(DLBlockState* state);
// The run's number for an id a block took from its range; any other id (0, the process-wide counter's,
// the slice store's "none" values, anything while no ranges are kept) comes back unchanged. Only once
// every worker of the run has stopped.
uint32_t DLRunGroupId(uint32_t id);
// Advances the process-wide counter past the run's numbers and forgets the run's ranges: later ids come
// from the counter again. Starting thread.
void DLEndRunGroupIds();
