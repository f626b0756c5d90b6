// Mains hum removal of a block: the level of peaks near 50 or 60 Hz, frame by frame, is taken as a
// steady hum when its level-weighted centre lies in the middle of the block; that hum level is then
// taken out of every such peak, and a peak left below the empty level is deleted. Works on one
// worker's peak rows and hum scratch.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"
#include "engine/analysis/track_support.h"

// A peak within this many Hz of 50 or 60 Hz counts as hum.
constexpr float kHumReachHz = 5.0f;
// Peaks below kEmptyLevel (track_support.h) are empty.

// The highest level of a hum peak a frame may hold to count as hum: DLCompressAmplitude(128) x 0.5,
// computed once per process.
float DLHumCeiling();

// The hum level of one frame's peaks: the highest level among peaks within kHumReachHz of 50 or 60 Hz
// whose level is below DLHumCeiling(); 0 when there is none.
float DLFrameHumLevel(const DLSpectralPeak* peaks, uint32_t count);

// The steady hum of n per-frame hum levels (hum is reordered): with c = sum(hum_i x i) / sum(hum_i)
// (the numerator alone when the sum is 0), when 0.35 n < c < 0.65 n the levels are sorted high to low
// and the result is hum[n / 2] x 1.414214; otherwise 0.
float DLSteadyHumLevel(float* hum, uint32_t n);

// Takes the hum level H out of every peak of the frames [first, end) within kHumReachHz of 50 or 60 Hz
// that has a frequency and a level: level := DLCompressAmplitude(DLExpandAmplitude(level) -
// DLExpandAmplitude(H)); a peak left below kEmptyLevel is deleted (later peaks move up).
void DLRemoveHum(DLBlockState* state, int32_t first, int32_t end, float hum);
