// The first segmentation step of a block: short percussive hits in the bands up to 500 Hz are found
// frame by frame, their energy moves from layer 0 into layer 1 of the band records, and layer 1 is
// tagged 16 (hits centred below 125 Hz) or 17 (125 Hz and above). Works in place on the worker's
// band-record ring (band_records.h); worker thread only, no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Layer-1 tags of low hits.
constexpr uint8_t kTagLowHit = 16;      // energy-weighted mean frequency below 125 Hz
constexpr uint8_t kTagLowHitHigh = 17;  // at or above 125 Hz; also a region spread into a free layer

// Marks the low-frequency hits of the frames from..to (from = the oldest frame of the ring, to = the
// last frame to segment; the split into 16 and 17 looks only at frames from the block's first frame).
// Changes layers 0 and 1 of the records up to 500 Hz, and the layer-1 tags and ids of the higher
// records of frames whose low bands hold a hit below 125 Hz. Default block path only.
void DLMarkLowHits(DLBlockState* worker, int32_t from, int32_t to);
