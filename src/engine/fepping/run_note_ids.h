// The ids a file fep's new notes carry, made the same whatever order the workers' blocks were analysed
// and stored in: each body's group id (engine/analysis/group_ids.h) and each body's own id. A block's
// store appends its notes to the track, taking body ids from NoteDataIdCounter in the order the stores
// happen to come; once the run is over the new notes' body ids are dealt out again, in the run's block
// order (section by section, block by block) and within a block in the order its store made them. A
// run of one worker stores in that order already and keeps its ids.
#pragma once

#include <cstdint>

struct DLBlockState;
struct DLNoteList;

// Forgets the stores of the run before. Starting thread, before any worker takes a block.
void DLStartRunNoteIds();
// Notes that the block's store appended: added notes after the track's earlier ones. A block without a
// group id range (the capture road) is not recorded. Under SliceStoreMutex, on the storing worker.
void DLRecordBlockNotes(const DLBlockState* state, uint32_t added);
// Gives the new notes of list (first on) their run's group ids and deals out their body ids in the
// run's block order (only when the recorded stores made exactly those notes), then forgets the run's
// ranges and stores. Every worker has stopped; the caller holds SliceStoreMutex.
void DLNumberRunNoteIds(DLNoteList* list, uint32_t first);
