// Index sorts of the per-frame candidate and peak lists: a non-recursive quicksort of u16 index lists
// by a float key of the records they name, whose order for equal keys is fixed by the algorithm (so a
// frame always ranks its ties the same way), and the frequency index of a frame's peaks with its
// 50 Hz buckets. The stacks belong to the calling worker; nothing is shared.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

struct DLBlockState;

// Sorts list[0 .. count) ascending by the candidates' fundamental frequency. stackStart and stackEnd
// hold at least count + 1 entries each (a sorted list pushes one segment per entry). Returns 1, or 0
// without sorting when count exceeds kMaxFrameCandidates.
uint32_t DLSortCandidatesByFrequency(uint16_t* list, const DLFundamentalCandidate* candidates, uint32_t count,
                                     uint32_t* stackStart, uint32_t* stackEnd);

// Sorts list[0 .. count) by the candidates' amplitude sum, largest first. As above.
uint32_t DLSortCandidatesByAmplitude(uint16_t* list, const DLFundamentalCandidate* candidates, uint32_t count,
                                     uint32_t* stackStart, uint32_t* stackEnd);

// Sorts list[0 .. count) ascending by the peaks' frequency with the state's two stacks. As above.
uint32_t DLSortPeaksByFrequency(DLBlockState* state, uint16_t* list, const DLSpectralPeak* peaks, uint32_t count);

// Sets the state's peak order entries from .. n - 1 to their own index, sorts the first n by peak
// frequency and fills the 320 buckets: bucket k = the first position whose peak lies at or above
// 50 k Hz, n when none does; with the state's candidate table, also its ordered peaks (the first n
// positions; the harmonic matching scans them, so the peaks' frequency, pitch and pan must stay as
// they are while it runs). n at most kMaxFramePeaks. Returns 1 (0 for a larger n).
uint32_t DLIndexPeaksByFrequency(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t n, uint32_t from);
