// The editing view's stored state (see stored_view_state.h).
// Main thread.
#include "storage/stored_view_state.h"

StoredViewState ProjectViewState = {};

void SetStoredViewRecord(const StoredViewRecord* record) {
    delete ProjectViewState.record;
    ProjectViewState.record = record == nullptr ? nullptr : new StoredViewRecord(*record);
}
