// Storing an analysed block: its partial tracks collected into per-frame harmonic groups and written
// as one slice per frame into the slice store (document/notes/slice_store.h), the store's frame window and
// the track's frame count moved on, and the note builder run over the stored frames. Workers call it
// strictly in block order within a section or the capture road.
#pragma once

#include <cstdint>

struct DLBlockState;
struct DLFrameEntry;

// Collects the block's partial tracks that have enough usable points into the frame entries of the
// frames [fromFrame, toFrame) (entry row f - fromFrame, at most 15360 a frame; for a harmonic track
// the point's own fundamental), then marks each collected track free and gives its run back. Tracks
// still too short stay for a later block. Worker thread, no locks.
void DLCollectFrameGroups(DLBlockState* state, int32_t fromFrame, int32_t toFrame);

// Stores the frames [fromFrame, toFrame) of the block: the first block of a section after the first
// stores nothing; otherwise the store's window starts at the analysis start frame + F x block (less
// half a block after a section's first block), each frame's entries are gathered into groups by group
// id (at most 112) and written as the frame's slice, the window grows by the frames stored, the note
// builder runs (joining allowed except for the run's first block), and the track's frame count
// follows: on the capture road it grows by the frames stored (the store is freed after the run's last
// block), on the section road it becomes at least the window's end. Expects SliceStoreMutex held.
void DLStoreBlockSlices(DLBlockState* state, int32_t fromFrame, int32_t toFrame);

// One frame's gathered groups: the index of the first entry of each group (whose header stands for
// the group) and, per harmonic number, the entry that fills it (-1 none).
struct DLGatheredGroup {
    uint32_t headerEntry;
    int32_t slots[48];
};

// Writes `count` gathered groups of a frame's entries into slice `slice` of the window (relative to
// its start frame; a slice beyond the store is dropped): at most 112, each with 48 harmonics of three
// values (an absent harmonic is zeros with value count 1; harmonic numbers 0 for a group of another
// kind than 1). Groups beyond 112 are reported to the debug log. Expects SliceStoreMutex held.
void DLStoreSliceGroups(uint32_t slice, const DLGatheredGroup* groups, uint32_t count, const DLFrameEntry* entries);
