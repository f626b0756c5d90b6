// The stem steps after a pre-separation: collecting a finished job's stems, placing the stems of the
// stems-only road, and merging a Fep's finished stem Feps back into it. Called by the queue poll and the
// idle pump on the main thread, under the FepList mutex where the callers hold it.
#pragma once

#include <cstdint>

// The Fep id whose stem Feps are all finished and wait to be merged; 0x7FFFFFFF when none.
extern uint32_t FepperMergeRequest;

// Takes a finished pre-separation's stems; true when it took a finished job for a Fep.
// Interim: pre-separations do not run yet, so there is never a finished job to take.
bool FepperCollectStems();

// True while stems of the stems-only road wait to be placed.
// Interim: the stems-only road is not built; nothing waits.
bool FepperStemsOnlyWaiting();

// Copies the waiting stems-only stems into the Stems folder.
// Interim: nothing waits, so nothing is placed.
void FepperPlaceStemsOnly();

// Merges the stem Feps of FepperMergeRequest into their Fep; true when it merged one.
// Interim: the merge is not built; the request is left as it is and nothing is merged.
bool FepperMergeFinished();
