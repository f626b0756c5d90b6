// Layer assignment of classified regions: the energy of each linked region moves out of layer 0 into
// a layer of its own (2..7, tag 17 and the region's id), and the energy left in layer 0 is shared out
// among the event layers of its record (background sharing, tag 126). Works on the worker's band-record
// ring; worker thread only.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"
#include "engine/segmentation/event_regions.h"

// A layer's amplitude over the channel modes: column 0 with one mode, else half the sum of the left
// and right columns. layer: the six values of one layer.
float DLBandRecordLevel(const float* layer);

// Moves every region of kind 17 (with a share array and an id) into the first layer of 2..7 that is
// free on all its records (7 when none is), and the layer-1 low-hit energy carrying its id into a
// layer of its own; then, when shareBackground is set, shares the background of the frames
// firstFrame..lastFrame. k500: band records per coarse band.
void DLRegionAssignLayers(DLBlockState* worker, uint32_t nb, uint32_t k500, DLSegRegion* list, uint32_t count,
                          int32_t firstFrame, int32_t lastFrame, bool shareBackground);

// Background sharing of the records first..last of one frame's records: layer-0 energy is added to
// the layers 1..7 tagged 17 or 64 in proportion to their amplitudes (layer 0 then 0), and a record
// that had layer-0 energy gets layer-0 tag 126 (except a tag 18 on the worker's default path). unused
// must be 0.
void DLFrameShareBackground(const DLBlockState* worker, DLBandRecord* records, uint32_t unused, uint32_t first,
                            uint32_t last);

// Background sharing of all records of every frame firstFrame..lastFrame of the ring.
void DLBlockShareBackground(DLBlockState* worker, int32_t firstFrame, int32_t lastFrame);
