// Classification of a block's event regions: regions that belong to one event are merged, every
// region gets a kind, and on the default path the low hits are linked to the regions above them,
// carried on from frame to frame, and short high-frequency bursts are found. Keeps the carried copies
// for the next block in step with the kinds and ids. Worker thread; new ids under the region-id mutex.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"
#include "engine/segmentation/event_regions.h"

// Region kinds beyond the low hits (the layer tags use the same values).
constexpr uint8_t kKindBroadband = 18;    // broadband event (default path); high-frequency burst
constexpr uint8_t kKindHighShort = 64;    // short broadband event above 1500 Hz (voice mode)
constexpr uint8_t kKindBackground = 126;  // layer 0 belonging to no event

// Merges region j of list into region i and removes j (the list closes up, *count drops by one):
// bands and frames become the union, j's share is added into i's, and the ids of the carried copies
// follow the id the merged region keeps (j's kind and id when only i began before the block).
void DLRegionMerge(DLBlockState* worker, uint32_t nb, int32_t firstFrame, DLSegRegion* list, uint32_t i, uint32_t j,
                   uint32_t* count, DLSegRegion* carried, uint32_t carriedCount);

// The region's share in one frame summed over its bands (0 when low > high, without a share array or
// for a frame before firstFrame).
float DLRegionFrameSum(const DLSegRegion* region, uint32_t nb, int32_t firstFrame, int32_t frame);

// Orders, merges and classifies the regions of *list (see the file comment). *list may be null with
// *count 0; the burst search then makes the list (1536 slots) when it finds a burst. On the default
// path regions left unlinked as kind 18 are removed and the hit energy moves into layer 1 of the band
// records. unused must be 0. Changes the band records of the frames firstFrame - DLHistoryFrames up to
// the block's end frame.
void DLRegionClassify(DLBlockState* worker, uint32_t nb, uint32_t k500, int32_t firstFrame, uint32_t unused,
                      DLSegRegion** list, uint32_t* count, DLSegRegion* carried, uint32_t carriedCount);
