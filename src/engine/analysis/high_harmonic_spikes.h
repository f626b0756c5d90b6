// Limiting short amplitude spikes of high harmonics: a high partial of a note should not jump far above
// the level it holds shortly before or after, so each of its amplitudes in the block is capped by the
// nearby 3-point means. Works on one worker's block state and the tracks given; reads the current
// track's time step; no lock. Not part of the fepping road's per-block passes.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

// Harmonics above this number at or above this frequency (Hz) are limited.
constexpr uint32_t kSpikeHarmonicAbove = 8;
constexpr float kSpikeLowestFrequency = 1250.0f;
// Group fundamentals at or below this (Hz) use the longer spans.
constexpr float kSpikeLowFundamental = 120.0f;

// For each kind-1 track of tracks[0 .. count) (not free) with a harmonic number above
// kSpikeHarmonicAbove whose DLTrackHarmonicFrequency is at least kSpikeLowestFrequency: with the reach
// w and the gap g in frames (0.1 s and 0.05 s for a group fundamental at most kSpikeLowFundamental,
// else 0.07 s and 0.025 s; each max(1, round(seconds / time step))), every channel amplitude of every
// layer of the track's points in the block's frames (firstFrame .. firstFrame + tableFrames - 1) is
// capped by the larger of the highest 3-point mean of that amplitude at the positions g .. w frames
// before it and the highest at g .. w frames after it (each mean over the points of its own side that
// exist, so the point itself never counts). A point with
// no position on either side keeps its amplitudes. The caps are taken from the amplitudes before any
// is changed.
void DLLimitHighHarmonicSpikes(const DLBlockState* state, DLPartialTrack* tracks, uint32_t count);
