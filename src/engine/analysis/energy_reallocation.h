// Harmonic energy reallocation of a block's frames: per frame, each note's harmonic levels are
// compared with the note's harmonic model; energy the model does not explain moves into a matching
// harmonic of a higher note (not in voice or wide mode) and what is left over is trimmed (not in low
// mode). Worker thread on its own block state (its tracks and frame lists); no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// The frame lists of the harmonic tracks, then the two steps over the frames [first, end).
void DLRefineTracks(DLBlockState* state, int32_t first, int32_t end);

// The widest range [*a, *b] of consecutive entries of a frame's list around entry i whose tracks have
// entry i's group id.
void DLGroupRun(DLBlockState* state, uint32_t frame, uint32_t i, uint32_t* a, uint32_t* b);

// Moves each harmonic's excess over its note's model into the closest matching harmonic of a note at
// least 1.4 times higher, within max(8.5 Hz (10 in low mode), f / 17.317154).
void DLMoveExcessToHigherNotes(DLBlockState* state, int32_t first, int32_t end);

// Removes each harmonic's excess over its note's model (in voice mode only where the background is
// loud enough to explain it).
void DLTrimExcessEnergy(DLBlockState* state, int32_t first, int32_t end);

// Takes an amount E (expanded scale) from a point layer by layer (DLPickLayer), shared between the
// channels by their amplitudes; with `target`, each layer's share is merged into it and a layer whose
// merge is refused keeps its energy. Returns what is left of E.
float DLTakeExcess(DLPartialPoint* point, float excess, DLPartialPoint* target);
