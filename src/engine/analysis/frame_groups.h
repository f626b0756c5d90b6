// The frame entries of the slice store: one harmonic of one partial track at one frame, with up to
// three layer values and the track's header, as DLCollectFrameGroups lays them out for
// DLStoreBlockSlices (engine/fepping/block_slice_store.h). The buffers live in the worker's block
// state; only that worker touches them.
#pragma once

#include <cstdint>

#include "document/notes/slice_store.h"
#include "engine/analysis/block_state.h"

// Entries one frame holds.
constexpr uint32_t kMaxFrameEntries = 15360;
// Bit of DLFrameEntry::taken once the entry is in a group.
constexpr uint8_t kEntryTaken = 0x02;

// What a frame entry copies of its partial track.
struct DLFrameEntryHeader {
    int32_t groupId;
    int32_t bandId;
    float fundamental;  // the point's own fundamental for a harmonic track
    float inharmonicitySum;
    float inharmonicity;
    uint8_t kind;
    uint8_t harmonicNumber;
};

struct DLFrameEntry {
    DLHarmonicValue values[kSliceLayerValues];  // layers 0..2 of the point
    uint8_t valueCount;                         // the point's active layers
    uint8_t taken;                              // kEntryTaken once collected into a group
    DLFrameEntryHeader header;
};

// Makes the state's entry buffers hold `frames` rows (kept when large enough) and empties the first
// `frames` counts. False when memory runs out.
bool DLFrameEntriesPrepare(DLBlockState* state, uint32_t frames);

// Row r of the entry buffers and its count.
DLFrameEntry* DLFrameEntryRow(DLBlockState* state, uint32_t row);
