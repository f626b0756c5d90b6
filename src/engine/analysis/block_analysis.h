// The per-block analysis a worker runs on a block it has taken: the block's hand-over record, the
// per-block resets, and the spectral peaks (or, with `polyphony` 0, the empty hand-over stages that
// path owes its successor). The store and the release of the previous block's record follow in the
// worker (DLBlockStateRelease after storing). Worker thread; takes DLHandoverMutex through the
// hand-over only.
#pragma once

#include "engine/analysis/block_state.h"

// Analyses the block the state holds (after DLWorkerTakeBlock): binds the state's hand-over fields
// (the block's key, its peak rows, its tracks) and creates the block's hand-over record; empties the
// state's peak, group and track tables and spectrum rings and splits the input into its band signals;
// then, with `polyphony` 0, publishes empty peak frames, an empty note window and no open tracks at
// once (no pitched peaks are found on that path), and otherwise finds the block's peaks
// (DLFindBlockPeaks).
// Interim: grouping, track refinement, energy reallocation and the residual band pass are not built; their
// note window and open tracks go out empty after the peaks and the block's groups stay empty.
void DLAnalyseBlockFrames(DLBlockState* state);
