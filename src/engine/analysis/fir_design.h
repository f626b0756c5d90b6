// Windowed-sinc FIR design for the analysis band filters: low-pass, high-pass and (with the edges
// given high first) sign-inverted band-pass kernels. Pure function, any thread.
#pragma once

#include <cstdint>

// Designs order + 1 taps into h1 (h2: scratch of the same length, or null).
// window: 1 Blackman, 2 Hamming, any other value none. rate, f1, f2 in Hz.
// Result by the edges: f2 = 0 (or h2 null): low-pass at f1. f1 at or above rate / 2: high-pass at f2.
// f1 above f2 (both inside): LP(f2) - LP(f1), the band-pass between f2 and f1 with inverted sign, which
// the band bank subtracts. Each low-pass is normalised to unit gain at 0 Hz.
void DLDesignFir(uint32_t order, uint32_t window, double* h1, double* h2, double rate, double f1, double f2);
