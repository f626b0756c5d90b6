// The FepCut array of a FepList entry: resizing it, and matching its records with the cut tracks a
// loaded project file brought. Relies on storage/fep_list.h and document/track_table.h. The arrays are
// guarded by FepListMutex; main thread.
#pragma once

#include <cstdint>

// Reallocates the entry's (-1 = CurrentFep) cut array to count records (0 frees it). New records start
// cleared (for FepCutEntryInit). cutCount is not changed. False when the index is invalid, count is
// above kMaxFepCuts or memory runs out (the array is then unchanged).
bool FepCutArrayResize(int32_t entryIndex, int32_t count);

// After the entry's project file was loaded: every track in use other than the entry's own whose
// audio track is the entry's track and that no document owns yet is a cut track of the file. They are
// given, in table order, to the entry's cuts that have no track, in cut order; a cut track left over
// gets a new cut named after the track ("There is a problem allocating memory for the FepCut and it
// cannot be added." when the array cannot grow). Nothing when the entry is not loaded.
// Interim: cuts are matched by order, not by their names or fingerprints.
void FepCutRebuildFromTracks(int32_t entryIndex);
