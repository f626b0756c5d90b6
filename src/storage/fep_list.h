// The FepList's entry array: resetting, resizing and initialising entries. Each entry owns an undo
// history block of the undo store, made and freed here. The entry record, the list globals and the
// lookups by index are the table's (document/feps/fep_list_table.h, included here for the callers of both).
// Main thread.
#pragma once

#include <cstdint>

#include "document/feps/fep_list_table.h"

// Frees every entry's FepCut array and every undo history, then the entry array; FepListCount
// becomes 0 and CurrentFep -1. Under LockDocuments (waiting forever) it sets the current track and
// the editor's note indexes to -1, and the remembered previous entry and cut to -1. FepListPath and
// NextFepId do not change. Main thread, without FepListMutex held by another thread.
void FepListReset();

// Reallocates FepListEntries to FepListCount records (records past the old size start cleared and are
// left for FepListEntryInit). With a count of 0 it resets the list and reports success. When memory
// runs out it returns false, keeps the old array and puts FepListCount back to the number of records
// that array holds, so the count never runs past the array.
bool FepListResize();

// Clears entry index (below FepListCount) and gives it its starting values: track -1, fepperState
// 100, a new id, selected range -1 / -1, view scale 4.0, the default value slots, a new zeroed undo
// history, script mark -1 and stored flag 1. Returns false for an index out of range, or when the
// history cannot be allocated (the entry is then initialised without one).
bool FepListEntryInit(uint32_t index);
