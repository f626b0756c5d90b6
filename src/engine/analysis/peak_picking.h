// Peak picking of one frame: the previous frame's peaks carried into the frame's bins so that a
// partial that dipped below the spectral threshold is looked for again, then the bins taken strongest
// first, each refined against the signal, until the frame's limit or the level floor. Works on one
// worker's block state (bins, bin order, peak rows, band signals); worker thread, no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Peaks a frame may take when the worker's run has modeFewPeaks, modeDense or modeGeneral, and otherwise.
constexpr uint32_t kFewPeaksLimit = 96;
constexpr uint32_t kManyPeaksLimit = 272;
// The peaks a frame may take under the run's mode before any rejection lowers it: kFewPeaksLimit with
// modeFewPeaks, modeDense or modeGeneral, else kManyPeaksLimit.
uint32_t DLFramePeakLimit(const DLRunSettings& run);
// Above this many peaks in a frame, every rejected bin lowers the frame's limit by one.
constexpr uint32_t kCrowdedFramePeaks = 95;
// In voice mode a background level up to this never holds a peak back.
constexpr float kVoiceBackgroundFloor = 500.0f;

// Writes each peak of the frame before `frame` into the frame's channel-0 bins: into the bin of its
// frequency (DLPeakBinIndex) when that is empty, else the empty bin below, else the empty bin above,
// else not at all; the bin gets the peak's frequency and pan and the amplitude 2N x level x
// 0.7071067812 (N = DLRunBinCount). Bins outside 0 .. binCount - 1 are never used. A peak under a
// stronger one's window leakage (29 dB down within 2.6 bins, 58 dB a decade further, to 8 bins) is not
// carried: what is left there is that one's leakage.
void DLCarryPeaksIntoBins(DLBlockState* state, int32_t frame);

// Takes the frame's peaks from its channel-0 bins: empties bins without a frequency, keeps each
// bin's amplitude in its copy, orders the bins strongest first, then refines bin after bin
// (DLRefineNextBin) and appends each accepted one as a peak (frequency, pitch, compressed level, bin
// frequency, pan 0) until the frame holds its limit (kFewPeaksLimit or kManyPeaksLimit, lowered by
// rejections above kCrowdedFramePeaks peaks) or the bins fall below the level floor. A refinement
// without a frequency is a rejection; in voice mode a peak whose background level x exceeds
// kVoiceBackgroundFloor keeps only DLSubtractAmplitude(level, x / 2), and is rejected when x / 2 is
// above its level. A frame already at its limit is left alone.
void DLPickFramePeaks(DLBlockState* state, int32_t frame);
