// Growth of an event region: from its best candidate frame the region is followed forward and then
// backward, its share of the coarse-band levels is taken out of them, it is linked to the region of
// the previous block it continues, and frames and bands where it holds little energy are trimmed
// (their shares given back). Worker thread only.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"
#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/event_regions.h"

// Grows, links and trims region in place within firstFrame..lastFrame. region needs its share array
// ((lastFrame - firstFrame + 1) x nb, zeroed) and its profile (nb floats). Lowers levels by the shares
// taken and raises them again by the shares trimmed. A region that began before firstFrame (taken over
// from carried) grows only forward from its block-end span and is not trimmed; a new region reaching
// back to the block's first frame takes the start, kind and id of the closest carried region.
void DLRegionGrow(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, DLSegRegion* region, int32_t firstFrame,
                  int32_t lastFrame, DLSegRegion* carried, uint32_t carriedCount);
