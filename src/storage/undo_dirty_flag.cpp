// Clearing the undo dirty word (see undo_dirty_flag.h). Main thread.
#include "storage/undo_dirty_flag.h"

#include "storage/fep_list_lookup.h"

void ClearUndoDirtyFlag() { *UndoDirtyFlagOf(-1) = 0; }
