// Storing an analysed block: its partial tracks collected into per-frame harmonic groups and written
// as one slice per frame into the slice store (document/slice_store.h), the store's frame window and
// the track's frame count moved on, and the note builder run over the stored frames. Workers call it
// strictly in block order within a section or the capture road.
#pragma once

#include <cstdint>

struct DLBlockState;

// Collects the frame groups of the block's partial tracks that are long enough over the block-state
// frames [fromFrame, toFrame). Worker thread, no locks.
// Interim: the partial tracks and frame entry buffers are not built; nothing is collected.
void DLCollectFrameGroups(DLBlockState* state, int32_t fromFrame, int32_t toFrame);

// Stores the frames [fromFrame, toFrame) of the block: the first block of a section after the first
// stores nothing; otherwise the store's window starts at the analysis start frame + F x block (less
// half a block after a section's first block) and grows by the frames stored, the note builder runs
// (joining allowed except for the run's first block), and the track's frame count follows: on the
// capture road it grows by the frames stored (the store is freed after the run's last block), on the
// section road it becomes at least the window's end. Expects SliceStoreMutex held.
// Interim: the slices of the stored frames are left empty (no groups until the frame groups exist).
void DLStoreBlockSlices(DLBlockState* state, int32_t fromFrame, int32_t toFrame);
