// The parts of a document's stored view that follow the editing view's display: the frequency range
// the document keeps for the view's current display mode (the unpitched mode has its own). Whether the
// current Fep's video file exists is storage/fep_source_file.h. Main thread.
#pragma once

#include <cstdint>

// A document is named by a FepList index (-1 = the current entry) and a cut number (0 = the Fep
// itself, k = FepCut k - 1, -1 = the entry's current cut number).

// Stores low and high (truncated to whole Hz) as the document's frequency range of the view's current
// display mode and flushes the view's pitch columns; nothing for a bad index or cut number.
void FepSetPitchRange(int32_t fep, int32_t cutNumber, float low, float high);
// The document's frequency range of the view's current display mode; a stored 0 (and a bad index)
// gives the view's default bound.
void FepPitchRange(int32_t fep, int32_t cutNumber, float* low, float* high);
