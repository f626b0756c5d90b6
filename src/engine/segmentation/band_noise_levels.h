// Noise floors of the coarse bands: the band records of every frame are grouped into coarse bands
// of about 500 Hz, and each coarse band gets the 1/6 quantile of the record amplitudes around it as
// its floor. The region search (event_regions.h) works on these levels and takes event shares out of
// them. Also holds the coarse band width of the run. Worker thread; the arrays belong to the caller.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Steps of a coarse band's amplitude histogram.
constexpr uint32_t kLevelHistogramSteps = 512;

// One coarse band of one frame. An array of them holds a row of nb bands for every frame of the ring
// from the oldest look-back frame to the last segmented frame, row (frame - first frame + look-back)
// (the look-back rows stay 0). Owned by the segmentation of one block on its worker.
struct DLCoarseBandLevel {
    float level;       // noise floor of the coarse band in this frame (expanded scale); the region
                       // search lowers it by the shares it gives to regions
    float levelCopy;   // the floor as first found
    float peak;        // largest record amplitude of the window that gave the level, at least 1024
    uint16_t total;    // amplitudes counted in that window's histogram
    uint16_t histogram[kLevelHistogramSteps];  // counts of amplitude / peak in 512 steps
    uint16_t steps;    // 512 once a level is stored, else 0
};

// Width of one coarse band in Hz: bin width x K500 (about 500 Hz). Written by each block's
// segmentation before its levels are made; the same value for a whole track.
extern float DLCoarseBandWidth;

// +5 dB as a gain (DLDecibelsToGainF(5)), the rise over the floor that counts as a sound in the region
// search and growth.
constexpr float DLCoarseBandGain5 = 1.7782794f;

// Makes the coarse-band levels of the frames firstFrame..lastFrame: coarse band b of a frame covers
// records b x k500 .. (b + 1) x k500 - 1; up to `windows` (3) windows of 7 k500 records around it are
// tried and the highest 1/6-quantile level among them is kept; only records at 500 Hz or above count.
// *bandCount receives nb = ceil(band count of the block's first frame / k500). Returns a new array
// of (lastFrame - first frame + DLHistoryFrames + 1) x nb entries (free it with
// DLBandNoiseLevelsFree), or null (and nb 0) for an empty range, no bands or a failed allocation.
DLCoarseBandLevel* DLBandNoiseLevels(DLBlockState* worker, uint32_t k500, uint32_t windows, int32_t firstFrame,
                                     int32_t lastFrame, uint32_t* bandCount);

// Frees an array from DLBandNoiseLevels; null is fine.
void DLBandNoiseLevelsFree(DLCoarseBandLevel* levels);

// The level entry of a frame and coarse band in an array from DLBandNoiseLevels (no range check).
inline DLCoarseBandLevel& DLCoarseLevelAt(DLCoarseBandLevel* levels, const DLBlockState* worker, uint32_t bandCount,
                                          int32_t frame, uint32_t band) {
    const int64_t row = static_cast<int64_t>(frame) - worker->firstFrame + DLHistoryFrames;
    return levels[static_cast<size_t>(row) * bandCount + band];
}
