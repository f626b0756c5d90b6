// Spectral peak extraction of a block: the per-frame peak lists that the candidate search and
// harmonic grouping work on. The lists of the frames a block shares with its neighbours pass through
// the block hand-over (which orders the blocks of a section); everything else lives in the worker's
// own block state. Worker thread; the hand-over takes DLHandoverMutex, nothing else is locked.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Finds the peaks of the block's frames from its analysis start (DLBlockAnalysisStart: the first frame
// but in a section's lead-in) to end frame + DLLookaheadFrames - 1, in order; earlier frames keep none:
// takes over the previous block's segmentation records, runs the cross-block segmentation on them and
// hands its result on; takes over the previous block's shared peak lists (its last one is measured
// again); computes the frames' spectra (left and right merged for a stereo source), settles the bins;
// picks each frame's peaks from the later of that frame and the playback start on, carrying the
// previous frame's peaks into its bins; bridges one-frame gaps; hands the lists the next block shares
// on; in voice and wide mode refines the peaks below 2000 Hz; orders every list strongest first,
// drops duplicates closer than 7 Hz and removes a steady 50/60 Hz hum. The state's peak rows and
// counts hold the result; peak rows of frames taken over keep the previous block's peaks.
void DLFindBlockPeaks(DLBlockState* state);
