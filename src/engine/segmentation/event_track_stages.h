// The analysis stages that run after a block's segmentation: event tracks made from the segmented
// band layers, the per-frame track lists, and the frame pass over the block's tracks. Worker thread,
// on the worker's own state.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Turns the segmented layers of the block's frames (tags 16, 17, 18 and 64 with their region ids) into
// open tracks of the worker.
// Interim: does nothing; the event tracks are not built and nothing reads them yet.
void DLEventTracksFromBands(DLBlockState* worker);

// Rebuilds the worker's per-frame track lists (mode 1 after segmentation).
// Interim: does nothing; the track lists are not built and nothing reads them yet.
void DLFrameTrackLists(DLBlockState* worker, uint32_t mode);

// The frame pass over the tracks of the frames firstFrame .. endFrame - 1.
// Interim: does nothing; the splitting of tracks at onsets is not built yet.
void DLFrameTrackPass(DLBlockState* worker, int32_t firstFrame, int32_t endFrame);
