// The analysis stages that run after a block's segmentation: event tracks made from the segmented
// band layers and the per-frame track lists (the onset splitting that follows them lives with the
// point pools). Worker thread, on the worker's own state.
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

// The frame pass over the tracks of the frames firstFrame .. endFrame - 1 is the onset splitting,
// DLSplitTracksAtOnsets (engine/analysis/onset_splitting.h).
