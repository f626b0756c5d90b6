// The stem steps after a pre-separation's stems were collected (fepper_stem_collection.h): placing the
// stems of the stems-only road, and merging a Fep's finished stem Feps back into it. Called by the
// queue poll and the idle pump on the main thread, under the FepList mutex where the callers hold it.
#pragma once

#include <cstdint>
#include <string>

// The Fep id whose stem Feps are all finished and wait to be merged; 0x7FFFFFFF when none.
extern uint32_t FepperMergeRequest;

// True while stems of the stems-only road wait to be placed (FepperStemsOnlyCount above 0,
// engine/fepper/fepper_stem_collection.h).
bool FepperStemsOnlyWaiting();

// Whether the Stems folder was shown during the current batch.
extern bool FepperStemsFolderOpened;

// The Stems folder (StemsFolderSetting, or "Stems" in the user's Korvo documents folder) into base and
// base "/" the Fep's name (made safe for a file name) into target.
void FepperStemsFolder(std::u16string* base, std::u16string* target, const char16_t* fepName);

// Places the waiting stems-only stems of FepperStemsOnlyFep into the Stems folder as "<Fep>_<stem>.wav",
// converted to the source's rate and depth when that was not 44100 Hz 16-bit, shows the folder once
// per batch and removes the Fep. A destination is replaced only by a complete copy; when it cannot be
// replaced the user is told and the stem stays in "FepWaves".
// Interim: the Traktor hand-back is not made; a Traktor Fep's stems go to the Stems folder too.
void FepperPlaceStemsOnly();

// Merges the stem Feps of FepperMergeRequest into their Fep; true when it merged one.
// Interim: the merge is not built; the request is left as it is and nothing is merged.
bool FepperMergeFinished();
