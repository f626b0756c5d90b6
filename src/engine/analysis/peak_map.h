// The peak map of a block's frames: for each analysis frame, the local spectral maxima of one channel
// above a fixed threshold, at two resolutions, written with a magnitude-weighted frequency into the
// channel group's bin row (one row a group: the frame being prepared; the next frame measured reuses it).
// Uses the spectrum rings so a frame transformed once is not transformed again.
// The two frame windows are engine globals prepared on the starting thread (call without a state);
// workers then measure only into their own block state.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_fft.h"

struct DLBlockState;

// Measures the frame that holds sample position p of channel group c's input block into that group's
// bin row, which is cleared first (only for a frame of the block or its look-ahead: another frame has no
// row, and only fills the rings). Mode 1 (bins of rate / 2B) covers
// every frequency up to the run's highest analysed frequency (state->run); mode 2 (rate / 4B) adds the bins below 220 Hz and replaces
// a cell only with a larger peak. plans: the forward plans of modes 1 and 2; a null one, or one of
// another length (freed here), is made on use and left there for the caller to keep and free.
// With a null state it only (re)builds the two frame windows when the FFT lengths changed.
void DLMeasureFrameSpectrum(DLBlockState* state, uint32_t c, int32_t p, DLFftPlan* plans[2]);

// DLMeasureFrameSpectrum for frame f of group c, when the block measures the group's frames up to end
// (exclusive) one after another in order, in a block whose rings were cleared when it began: a frame's
// spectra are kept in their ring entry only when the next frame shares the entry (with one entry a
// frame, nothing is kept), which gives the same row.
void DLMeasureBlockFrame(DLBlockState* state, uint32_t c, int32_t f, int32_t end, DLFftPlan* plans[2]);

// Releases the two frame windows (the next preparation builds them again).
void DLFreeFrameWindows();
