// Fundamental selection of one frame: in passes, the best remaining candidate is chosen and accepted
// as a new harmonic group or shared out among the frame's groups, the energy it explains is taken from
// its peaks, and the candidates that used those peaks are rebuilt; then the frame's new groups go into
// the group history that the candidate evaluation of later frames reads. Works on the worker's block
// state (candidate table, peak index, pass counter) and the caller's peaks, group list and history.
// Worker thread; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Levels of a peak below this leave it out of a rebuilt candidate.
constexpr float kRebuildLevelFloor = 62.0f;
// A use counter at this value closes the slot for good.
constexpr uint8_t kSlotClosed = 255;

// The selection passes of a frame (a block frame) over its peakCount peaks, appending accepted groups
// to groups (*groupCount, from the caller's starting count). Each peak's 48 slot levels start at its
// level and its use counters at 0; the candidate table is filled and ranked; then, while the pass
// counter stays below the run's pass budget - 2 x groups (the first pass runs unless the budget equals twice the
// starting count), the best candidate (DLPickBestCandidate over the frame's groups) is accepted
// (DLAcceptCandidate, whose false ends the passes); its matched peaks lose the amount given (the
// matched level in voice and wide mode, else the model amplitude) in the slot and in their level, count
// one more use of the slot (in voice, wide and low mode a use above harmonic 1 also closes slot 1),
// and every candidate using one of them is rebuilt from its remaining peaks or leaves the table.
// history (historyLength frame records, most recent first, or null) is what the candidate evaluation
// reads while the passes run.
void DLSelectFundamentals(DLBlockState* state, DLSpectralPeak* peaks, uint32_t peakCount, DLHarmonicGroup* groups,
                          uint16_t* groupCount, int32_t frame, DLFrameNotes* history, uint32_t historyLength);

// DLSelectFundamentals, then, with a history, shifts its records down by one (dropping the oldest)
// and fills record 0 with a summary of each group of kind 1 and origin above 1, in group order.
void DLSelectFrameFundamentals(DLBlockState* state, DLSpectralPeak* peaks, uint32_t peakCount,
                               DLHarmonicGroup* groups, uint16_t* groupCount, int32_t frame, DLFrameNotes* history,
                               uint32_t historyLength);
