// The tables of a worker's block state that the peak, candidate and selection stages fill: the bin
// order and its sort stacks, the per-frame peak and group lists, the hum scratch, the partial track
// records, the two point pools and the candidate table. Made once for the worker's life (large arrays
// zeroed with calloc, so pages never used cost nothing), reset per block, freed with the state.
// Worker thread only; no lock.
#pragma once

#include "engine/analysis/block_state.h"

// Makes the tables for the current run's geometry (DLRunBinCount, DLBlockFrames, DLLookaheadFrames,
// DLRunOverlapFrames). False, with nothing of them kept, when memory runs out.
bool DLBlockTablesInit(DLBlockState* state);

// Frees the tables (null pointers are fine), the frame lists included, and forgets the state's
// hand-over binding; the state may be set up again.
void DLBlockTablesFree(DLBlockState* state);

// Empties the tables for a new block: every peak and group count 0, no borrowed previous list, no
// tracks, both pools free, an empty candidate table.
void DLBlockTablesReset(DLBlockState* state);

// The peaks of the block's frame (frame - firstFrame indexes the rows) and their count in *count, to
// read: the borrowed previous list for the frame before the first, the state's own rows for the
// block's frames and look-ahead, null and 0 elsewhere.
const DLSpectralPeak* DLFramePeaks(const DLBlockState* state, int32_t frame, uint32_t* count);

// The state's own peak row of the frame (512 records; its count is peakCounts[frame - firstFrame]),
// to write; null for a frame outside the block and its look-ahead.
DLSpectralPeak* DLFramePeakRow(DLBlockState* state, int32_t frame);
