// Peak lists rebuilt from a block's harmonic tracks instead of its spectra: every frame's list holds
// the layer-0 partials of the harmonic tracks that sound there, strongest first, with partials closer
// than 6.5 Hz merged into the stronger one. Works on one worker's block state (its tracks and peak
// rows); no lock. Not part of the fepping road's per-block passes.
#pragma once

#include "engine/analysis/block_state.h"

// Partials nearer than this (Hz) to a stronger one of the frame are merged into it.
constexpr float kTrackPeakMergeHz = 6.5f;
// A partial counts when its layer amplitude is above this and its harmonic number below the limit.
constexpr float kTrackPeakFloor = 10.0f;
constexpr uint32_t kTrackPeakHarmonicLimit = 24;

// For each row of the state's peak lists (frame firstFrame + row, tableFrames rows), the list is
// rebuilt from the kind-1 tracks (not free) that cover the frame and whose point there has active
// layers, a positive layer-0 frequency, DLLayerAmplitude above kTrackPeakFloor and a harmonic number
// below kTrackPeakHarmonicLimit: frequency and pitch (440 Hz reference) from layer 0, level =
// DLLayerAmplitude, bin frequency 1, pan = DLLayerPan; at most kMaxFramePeaks a frame (further ones
// are dropped). The list is then ordered by level (DLOrderPeaksByLevel) and each later peak nearer
// than kTrackPeakMergeHz to an earlier one is merged into it, level = DLCompressAmplitude(
// DLExpandAmplitude(level) + DLExpandAmplitude(score x other level)) with score = DLPartialMatchScore
// of the two pitches and frequencies, and deleted. Nothing without peak rows or tracks.
void DLPeaksFromTracks(DLBlockState* state);
