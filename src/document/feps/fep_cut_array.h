// The FepCut array of a FepList entry: resizing it, and matching its records with the cut tracks a
// loaded project file brought. Relies on storage/fep_list.h, document/tracks/track_table.h and the FepCut
// services (document/feps/fep_cut_hooks.h). The arrays are guarded by FepListMutex; main thread.
#pragma once

#include <cstdint>

// Reallocates the entry's (-1 = CurrentFep) cut array to count records (0 frees it). New records start
// cleared (for FepCutEntryInit). cutCount is not changed. False when the index is invalid, count is
// above kMaxFepCuts or memory runs out (the array is then unchanged).
bool FepCutArrayResize(int32_t entryIndex, int32_t count);

// After the entry's project file was loaded: every track in use other than the entry's own whose
// audio track is the entry's track is a cut track of the file. When there are as many as the entry has
// cuts, the k-th of them in table order becomes cut k's track and nothing else changes. Otherwise the
// cuts are made anew, one a cut track in table order, each named after its track ("There is a problem
// allocating memory for the FepCut and it cannot be added." and no cuts when the array cannot be
// made), and the entry's document is read again (FepCutServiceLoadEntryDocument) for their headers.
// Nothing when the entry is not loaded.
void FepCutRebuildFromTracks(int32_t entryIndex);
