// Shaping of a harmonic amplitude series (index h - 1 for harmonic h, at most 48 entries, compressed
// scale): isolated spikes cut back to what their neighbours support, whole multiples of a strong lower
// harmonic suppressed, and the series held under a decaying envelope; plus a simpler envelope limit.
// Work arrays live on the stack; reads the mode settings of the run record it is given only. Any
// thread.
#pragma once

#include <cstdint>

struct DLRunSettings;

// Harmonics a shaped series may hold.
constexpr int32_t kShapingMaxHarmonics = 48;

// Shapes x into y (n entries, n at most 48; x and y must not overlap). wide 0 masks over two
// neighbours each side (indexes 2..23 can gain support), non-zero over 24 (only indexes 2 and 3).
// f: the series' fundamental, Hz. y[0] = x[0] always; nothing more is written when n < 2. The run's
// voice, wide and low modes raise the support and the threshold weight.
void DLPickPeaks(const DLRunSettings& run, const float* x, float* y, int32_t n, uint32_t wide, float f);

// DLPickPeaks in narrow mode on x up to its last positive entry; y beyond that entry is 0, and all
// of y is 0 when x has no positive entry.
void DLSpectrumPickPeaks(const DLRunSettings& run, const float* x, float* y, int32_t n, float f);
// The same in the modes of the current run (DLCurrentRun): for the editing effects and the harmonic
// transfer, which shape stored notes outside the analysis workers. Main thread.
void DLSpectrumPickPeaks(const float* x, float* y, int32_t n, float f);

// y = x held under its neighbours' envelope: even indexes never above x[0], odd ones never above
// 4 x[0], unless already below their neighbours' mean. y[0] = x[0]; nothing more when n < 2.
void DLHarmonicEnvelopeLimit(const float* x, float* y, int32_t n);
