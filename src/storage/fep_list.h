// Emptying the FepList with the documents locked and resizing its entry array. The array's memory and a
// new entry's starting values (FepListEntryInit) are document/feps/fep_list_array.h's; the entry record,
// the list globals and the lookups by index are the table's (document/feps/fep_list_table.h); both are
// included here for the callers of all three.
// Main thread.
#pragma once

#include <cstdint>

#include "document/feps/fep_list_array.h"
#include "document/feps/fep_list_table.h"

// Frees every entry's FepCut array and every undo history, then the entry array; FepListCount
// becomes 0 and CurrentFep -1. Under LockDocuments (waiting forever) it sets the current track and
// the editor's note indexes to -1, and the remembered previous entry and cut to -1. FepListPath and
// NextFepId do not change. Main thread, without FepListMutex held by another thread.
void FepListReset();

// Resizes the entry array to FepListCount: with a count of 0 it resets the list (FepListReset) and reports
// success; otherwise it is FepListReallocate.
bool FepListResize();
