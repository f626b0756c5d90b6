// The spectrum bins of a block's frames as the peak extraction prepares them: the bin a frequency
// belongs to, bins moved to the place of their own frequency, the two channels of a stereo source
// merged into channel 0, and the strongest-first order of a frame's bins. Works on one worker's block
// state (its bin rows and sort stacks); reads the run constants. Worker thread; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"
#include "engine/analysis/index_quick_sort.h"

// Left and right bins at most this far apart (Hz) are one partial and merge.
constexpr float kStereoMergeHz = 1.0f;

// int(f / DLRunBinWidth + 0.5001) - 1: the bin a frequency falls in (may be out of range).
int32_t DLPeakBinIndex(float frequency);

// The state's bin row of channel c (0 mixed or mono, 1 left, 2 right) for a block frame; null for a
// frame outside the block and its look-ahead or a channel the state does not analyse. A channel has
// one row, which holds the frame last measured into it: the frames are prepared and picked one by one.
DLSpectrumBin* DLFrameBinRow(DLBlockState* state, uint32_t channel, int32_t frame);

// Sorts index[0 .. count) so that the bins it names run from the highest amplitude to the lowest:
// an iterative quicksort with the first element of a range as pivot (from the right, elements not
// greater than it are passed over; from the left, elements not smaller), sub-ranges kept on the two
// stacks (count + 1 entries each). Returns 1.
uint32_t DLSortBinsByLevel(uint32_t* index, const DLSpectrumBin* bins, uint32_t count, uint32_t* stackStart,
                           uint32_t* stackEnd);

// DLSortBinsByLevel done lazily for a reader that takes the strongest bins first and stops early:
// DLBeginBinOrder starts it on index[0 .. count), DLSettleBinOrder puts index[0 .. through] in their
// final places, exactly where DLSortBinsByLevel would put them; entries settled earlier are not read
// again, so their bins may change meanwhile. The stacks as above.
void DLBeginBinOrder(uint32_t count, uint32_t* stackStart, uint32_t* stackEnd, QuickSortProgress* progress);
void DLSettleBinOrder(uint32_t* index, const DLSpectrumBin* bins, uint32_t through, uint32_t* stackStart,
                      uint32_t* stackEnd, QuickSortProgress* progress);

// Moves each bin of the row that holds an amplitude and a frequency to the bin its frequency names
// (trunc(frequency / DLRunBinWidth - 1 + 0.5001)) when that lies in 0 .. binCount - 1, differs from
// its place and is empty or weaker; the old place is cleared.
void DLSettleBins(DLSpectrumBin* row);

// Rebuilds the channel-0 row from the left and right rows: a side counts when its frequency is not 0
// and its amplitude positive. One side, or both more than kStereoMergeHz apart: the stronger side's
// frequency and amplitude (the right on a tie), pan 0. Both within kStereoMergeHz: the
// amplitude-weighted frequency, amplitude (lL^2 + lR^2) / (lL + lR) and the pan of the two amplitudes.
void DLMergeStereoBins(DLSpectrumBin* mixed, const DLSpectrumBin* left, const DLSpectrumBin* right);
