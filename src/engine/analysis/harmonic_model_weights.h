// Weights and caps of the harmonic amplitude model: the neighbour cap of isolated harmonics, the
// frequency weight of the peak threshold, the per-step masking slope, and the start of a 50 Hz bucket
// in a frame's frequency-ordered peaks. Pure functions apart from the run record and the block state
// they are given. Any thread.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/analysis/block_state.h"

// out[0] = x[0]; for even k >= 2, out[k] = min(x[k], max of x[k-2], x[k-1], x[k+1], x[k+2] that
// exist); for odd k, out[k] = min(x[k], max of x[k-1] and x[k+1] where it exists). With n < 2 only
// out[0] is written; nothing for n < 1. x and out must not overlap.
void DLCapIsolatedHarmonics(const float* x, float* out, int32_t n);

// Weight of a peak threshold at f Hz: 1.0 in the run's voice, wide or low mode; else 0.5 for
// 250 < f < 450, 0.7 for 450 <= f < 500, otherwise 1.0.
float DLFrequencyWeight(const DLRunSettings& run, float f);

// Per-step masking slope at index n for a reference frequency f Hz: 1/3 when flags bit 0 (wide) is
// set; otherwise a few narrower slopes at indexes 4, 5, 7, 8, 9 and 10 for certain ranges of f, else
// 0.36602542 below index 12 and 0.18301271 from 12 on. width is not read. Inline: the peak shaping
// asks for every local maximum it supports.
inline float DLHarmonicModelWeight(int32_t n, int32_t width, uint32_t flags, float f) {
    (void)width;
    if (flags & 1u) return 0.33333334f;
    if (n == 4 && f > 100.0f && f <= 150.0f) return 0.29f;
    if (n == 4 && f > 250.0f && f <= 300.0f) return 0.25f;
    if (n == 5 && f > 300.0f && f <= 350.0f) return 0.29f;
    if (n == 7 && f > 100.0f && f <= 200.0f) return 0.25f;
    if (n == 7 && f > 200.0f && f < 250.0f) return 0.29f;
    if (n == 8 && f > 70.0f && f < 150.0f) return 0.29f;
    if (n == 9 && f > 70.0f && f <= 100.0f) return 0.2f;
    if (n == 10 && f < 100.0f) return 0.2f;
    return n < 12 ? 0.36602542f : 0.18301271f;
}

// Position in the state's frequency-ordered peak order of the first peak of the 50 Hz bucket of f:
// bucket min(319, trunc(f / 50)); a frequency below 0 uses bucket 0. Inline: the harmonic matching
// asks for every harmonic it searches.
inline uint16_t DLPeakBucketStart(const DLBlockState* state, float f) {
    int32_t bucket = 0;
    if (f > 0.0f) bucket = static_cast<int32_t>(std::min(319.0f, f / 50.0f));
    return state->peakBuckets[bucket];
}
