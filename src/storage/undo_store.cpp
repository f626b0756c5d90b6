// The undo store's history blocks (see storage/undo_store.h).
#include "storage/undo_store.h"

// Interim: the history and its folders are left as they are until the undo store is built.
void UndoClearFep(int32_t) {}
