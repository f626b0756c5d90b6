// Onset splitting of the block's non-harmonic tracks (and, in a variant, its harmonic ones): where a
// note's summed amplitude jumps up or collapses, its tracks are cut and the rest continues as a new
// note under a new group id. Runs on the worker that owns the block state, after the frame lists of
// the tracks' kinds were built; takes GroupIdMutex (through DLTakeGroupId) for each new id and
// nothing else.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Summed level a note must rise above to start anew, whatever the previous frame held.
constexpr float kOnsetRiseFloor = 384.0f;
// A rise to more than this many times the previous frame's sum starts anew.
constexpr float kOnsetRiseRatio = 2.3713737f;
// A fall from above kOnsetFallFloor to below this share of the previous sum starts anew.
constexpr float kOnsetFallRatio = 0.707107f;
constexpr float kOnsetFallFloor = 256.0f;
// A harmonic note whose summed level rises above this many times the previous frame's starts anew.
constexpr float kHarmonicOnsetRiseRatio = 1.3f;
// Free long-pool runs (one per harmonic number) a split needs.
constexpr uint32_t kSplitRunsNeeded = 48;

// Whether a note whose summed level moved from prev to sum starts anew (the level test alone).
bool DLIsOnsetChange(float prev, float sum);

// Walks the frame lists of the frames firstFrame .. endFrame - 1 (block frames) and, in each frame,
// sums layer 0 of each note's points (group id) into every point's strength. A note older than
// max(1, round(0.05 s / time step)) frames whose sum passes DLIsOnsetChange against its track's
// previous point is split when the long pool has kSplitRunsNeeded free runs: each of its tracks in
// the frame keeps its points before the frame, the rest moves into a new track record (free records
// first, then new ones while fewer than kMaxBlockTracks would be in use) with a new long run and a
// new group id, and the frame lists from the frame on point at the new tracks. Tracks of kind 1, 16,
// 17, 18 and 64 are never split. Clears and uses bit 0 of the points' flags as its mark. Nothing
// without frame lists.
void DLSplitTracksAtOnsets(DLBlockState* state, int32_t firstFrame, int32_t endFrame);

// The same walk for the harmonic (kind 1) tracks, over the frames from the block's first frame to the
// end of the state's frame lists (built for harmonic tracks): a note is split where its summed level
// exceeds kHarmonicOnsetRiseRatio times its previous frame's (a frame the walk has summed; nothing is
// split at the first frame walked), under the same age, free-run and track-record conditions. Not
// part of the fepping road's per-block passes.
void DLSplitHarmonicTracksAtOnsets(DLBlockState* state);
