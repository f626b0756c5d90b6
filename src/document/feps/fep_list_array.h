// The FepList's entry array as memory: growing and shrinking it to FepListCount records, freeing it with
// every entry's FepCut array and undo history block (document/feps/fep_undo_history.h), and giving a new
// entry its starting values. The list globals and the lookups by index are the table's
// (document/feps/fep_list_table.h); emptying the whole list with the documents locked is
// storage/fep_list.h's FepListReset. Main thread.
#pragma once

#include <cstdint>

// Reallocates FepListEntries to FepListCount records (at least 1; records past the old size start cleared
// and are left for FepListEntryInit). When memory runs out it returns false, keeps the old array and puts
// FepListCount back to the number of records that array holds, so the count never runs past the array.
bool FepListReallocate();

// Frees every counted entry's FepCut array and undo history block, then the entry array; FepListCount
// becomes 0 and CurrentFep -1. Nothing else changes.
void FepListFreeEntries();

// Clears entry index (below FepListCount) and gives it its starting values: track -1, fepperState
// 100, a new id, selected range -1 / -1, view scale 4.0, the default value slots, a new zeroed undo
// history, script mark -1 and stored flag 1. Returns false for an index out of range, or when the
// history cannot be allocated (the entry is then initialised without one).
bool FepListEntryInit(uint32_t index);
