// The stem steps after a pre-separation's stems were collected (fepper_stem_collection.h): placing the
// stems of the stems-only road, and merging a Fep's finished stem Feps back into it. Called by the
// queue poll and the idle pump on the main thread, under the FepList mutex where the callers hold it.
#pragma once

#include <cstdint>

// The Fep id whose stem Feps are all finished and wait to be merged; 0x7FFFFFFF when none.
extern uint32_t FepperMergeRequest;

// True while stems of the stems-only road wait to be placed (FepperStemsOnlyCount above 0,
// engine/fepper/fepper_stem_collection.h).
bool FepperStemsOnlyWaiting();

// Copies the waiting stems-only stems into the Stems folder.
// Interim: the Stems folder is not written; the waiting stems are let go and stay in "FepWaves".
void FepperPlaceStemsOnly();

// Merges the stem Feps of FepperMergeRequest into their Fep; true when it merged one.
// Interim: the merge is not built; the request is left as it is and nothing is merged.
bool FepperMergeFinished();
