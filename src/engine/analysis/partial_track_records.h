// The per-frame lists of a block's partial tracks and the layer values of a point: for every frame of
// the block, the tracks that cover it with their point at that frame, and references that pack a
// frame, a list entry and a layer into 32 bits for the strength order and the done list of the track
// refinement. The lists are rebuilt per block on the worker that owns the block state; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

// Entries one frame's list can hold.
constexpr uint32_t kMaxFrameListEntries = 5376;

// One entry of a frame's list: a track of the block state and its point at the frame.
struct DLFrameListEntry {
    uint32_t track;  // index into the block state's track records
    uint32_t point;  // index into the track's points (frame - the track's start frame)
};

// The frame lists of a block state: frames rows of kMaxFrameListEntries entries with a count each,
// row f for the block's frame f (from 0), and the two reference lists.
struct DLFrameLists {
    DLFrameListEntry* entries;  // frames x kMaxFrameListEntries
    uint32_t* counts;           // one a row, 0..kMaxFrameListEntries
    uint32_t* references;       // 2 x referenceCapacity: the strength-ordered list, then the done list
    uint32_t frames;
    uint32_t referenceCapacity;
};

// A point reference: the low 24 bits are frame x kMaxFrameListEntries + entry, the high 8 bits a layer.
inline uint32_t DLPointReference(uint32_t frame, uint32_t entry, uint32_t layer) {
    return ((frame * kMaxFrameListEntries + entry) & 0xFFFFFFu) | (layer << 24);
}
inline uint32_t DLReferenceFrame(uint32_t reference) { return (reference & 0xFFFFFFu) / kMaxFrameListEntries; }
inline uint32_t DLReferenceEntry(uint32_t reference) { return (reference & 0xFFFFFFu) % kMaxFrameListEntries; }
inline uint32_t DLReferenceLayer(uint32_t reference) { return reference >> 24; }

// The amplitude of a point's layer (0..2): its left amplitude when one channel is analysed, else the
// mean of left and right.
float DLLayerAmplitude(const DLPartialPoint* point, uint32_t layer);

// The pan of a point's layer from its two channel amplitudes (DLPanFromChannelLevels): 0 with one
// analysed channel.
int16_t DLLayerPan(const DLPartialPoint* point, uint32_t layer);
