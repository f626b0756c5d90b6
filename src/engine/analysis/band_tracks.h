// Band tracks of a block: the band groups of the segmented band records (percussive hits and noise
// bands, channel by channel) tied to band notes in progress, like harmonic grouping does for notes.
// Run by the segmentation step of the worker after the block's bands are segmented. Worker thread on
// its own block state; takes GroupIdMutex (through DLTakeGroupId) for each new band note.
#pragma once

#include "engine/analysis/block_state.h"

// Builds the band tracks of the frames from the block's first frame to its end frame, for the
// channels 0..7 of each frame in turn, and judges the stopped band tracks after each frame.
void DLBuildBandTracks(DLBlockState* state);
