// Event regions of a block: areas of the time x coarse-band plane whose level stands out from the
// noise floor, one per candidate event (a drum hit, a burst of noise). The search finds the strongest
// candidate, grows it (region_growth.h), takes its share out of the levels and repeats; regions still
// sounding at the block's end are carried into the next block. Worker thread; ids come from
// region_ids.h under its mutex.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"
#include "engine/segmentation/band_noise_levels.h"

// Regions one block's search can hold; the search ends silently when the list is full.
constexpr uint32_t kMaxBlockRegions = 1536;

// One event region. Frames are frames of the worker's block numbering (the block's first frame is
// DLBlockState::firstFrame); bands are coarse bands 0..nb - 1. A region list and its share arrays
// belong to the block's segmentation; a carried copy (the next block's) has null share and profile
// and owns its end profile.
struct DLSegRegion {
    float* share;        // (lastFrame - firstFrame + 1) x nb floats, frame-major: the region's part of
                         // the band levels per frame and coarse band; null on carried copies
    float* profile;      // nb floats: the floor row in force when the best candidate was found
    uint16_t lowBand;    // lowest coarse band
    uint16_t highBand;   // highest coarse band
    uint16_t startFrame;
    uint16_t endFrame;   // last frame, inclusive
    uint16_t peakFrame;  // frame of the largest strength
    uint16_t centreBand; // coarse band of the peak
    float strength;      // mean level above the floor over the seven coarse bands around the centre
    uint8_t kind;        // event kind (16, 17, 18, 64); 0 while unclassified
    uint16_t lowBandAtEnd;     // band span and centre at the block's last frame, for the next block
    uint16_t highBandAtEnd;
    uint16_t centreBandAtEnd;
    float* endProfile;   // nb floats: the levels at the block's last frame; null until grown there.
                         // Owned by the region until the carry-over, by the carried copy after it
    uint32_t regionId;   // unique id from DLRegionIdCounter; 0 while new
};

// Finds the regions of the frames firstFrame..lastFrame: the strongest candidate (or a stronger
// carried region, which is taken over with its id and cleared from carried) is grown, its share taken
// out of levels, and kept when it overlaps the block. Every kept region has an id. Returns a new list
// of up to 1536 regions with its count in *count (free with DLRegionListFree); null with count 0 when
// nothing is found or memory runs out. Changes levels and the carried entries it takes over.
DLSegRegion* DLRegionFindAll(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, uint32_t* count,
                             int32_t firstFrame, int32_t lastFrame, DLSegRegion* carried, uint32_t carriedCount);

// Frees every region's share (and a profile still held), then the list; sets *list to null and *count
// to 0. Null is fine. End profiles are left alone: by then the carry-over has handed them to the
// carried copies or released them.
void DLRegionListFree(DLSegRegion** list, uint32_t* count);
