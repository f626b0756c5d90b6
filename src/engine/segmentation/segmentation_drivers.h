// Entry points of the note segmentation: the worker's per-block step, the rebuild of band records
// from the unpitched band table and the segmentation of a frame range, the hand-on of regions still
// sounding at the block's end, a measurement of one frequency on every channel mode, and the query of
// segmented energy near a frequency. Relies on the band-record ring (band_records.h), the region
// steps of this folder and the block hand-over. Every function works on one worker's state, on that
// worker's thread; the hand-over orders the blocks of a section.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"
#include "engine/segmentation/event_regions.h"

// The worker's segmentation step for its block, run after its harmonic grouping and before it hands
// its open tracks on: the open harmonic tracks are taken out of the signals, the previous block's
// band history and carried regions are taken over, the frames are rebuilt and segmented (a block that
// is not segmented rebuilds its own frames only), the block's history and carried regions are published, ring slots outside the block are emptied, and the
// band tracks are built (DLBuildBandTracks), the other kinds' frame lists made and their tracks split at
// onsets. No result.
void DLSegmentWorkerBlock(DLBlockState* worker);

// Rebuilds the band records of the frames fromFrame..E from the unpitched band table (at most 464 a
// frame; with limitToRange only frequencies inside the segmentation limits are measured) and, in
// voice mode or on the default path, segments the block's frames. E = the block's end frame plus
// DLLookaheadFrames - 1 (voice mode or default path) or plus 0. *carriedOut / *carriedOutCount receive
// a new carried-region array (null and 0 when none is made); the caller owns it (it normally passes it
// to the hand-over). Returns E + 1, or the block's first frame when nothing was done (limitToRange
// with no frequency range).
uint32_t DLSegmentRange(DLBlockState* worker, uint32_t fromFrame, uint32_t limitToRange, DLSegRegion* carriedIn,
                        uint32_t carriedInCount, DLSegRegion** carriedOut, uint32_t* carriedOutCount);

// Segments the frames firstFrame..lastFrame: low hits (default path), coarse-band noise levels,
// region search, carry-over (before classification), classification, layer assignment; then every
// amplitude column of those frames is put on the compressed scale. carriedOut receives the carried
// array as DLRegionCarryOver makes it.
void DLSegmentBlock(DLBlockState* worker, int32_t firstFrame, int32_t lastFrame, DLSegRegion* carriedIn,
                    uint32_t carriedInCount, DLSegRegion** carriedOut, uint32_t* carriedOutCount,
                    bool shareBackground);

// Copies the regions still sounding at the block's end (start <= end frame - 1 and end >= end frame)
// into a new array (*carried; a 0-length allocation, never null, when count is 0 and memory allows),
// frames lowered by DLBlockFrames (not below 0), strength 0 when the peak lies at or after the end
// frame, share and profile cleared; the copy takes over the end profile. End profiles of the regions
// not carried are released (set to null in the list).
void DLRegionCarryOver(DLBlockState* worker, DLSegRegion* regions, uint32_t count, DLSegRegion** carried,
                       uint32_t* carriedCount);

// Measures `frequency` around frame (the window of frame - offset) on every channel mode: records[c]
// for c from (stereo ? 1 : 0) to the channel group count - 1 are cleared and measured (band selector
// -1 with noBandSelector, else DLBandForFrequency(1, frequency)); with compress the amplitudes are put
// on the compressed scale. records must hold kMaxChannelGroups entries.
void DLMeasureAtFrequency(DLBlockState* worker, int32_t frame, int32_t offset, DLPartialRecord* records,
                          uint32_t noBandSelector, uint32_t compress, float frequency);

// Segmented energy near a frequency, on the compressed scale: the largest (over the records within
// +-(bin width / 1.9) of frequency) sum of the expanded amplitudes of the layers in layerMask (bit h
// for layer h) whose tag equals tag (any tag with tag 0). channel 0 or 255 reads the mean of the
// columns, channel c >= 1 column c - 1. 0 outside the segmentation's frequency limits (so always 0
// outside voice mode), outside the ring frames [first frame - DLHistoryFrames, end frame +
// DLLookaheadFrames), or for a frame without records.
float DLBandEnergyNear(DLBlockState* worker, int32_t frame, uint32_t channel, uint32_t layerMask, uint32_t tag,
                       float frequency);

// Frees a carried-region array from DLRegionCarryOver: each entry's end profile, then the array.
// Null is fine.
void DLCarriedRegionsFree(DLSegRegion* carried, uint32_t count);
