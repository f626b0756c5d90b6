// The bulk-edit flag (see bulk_edit_state.h): one process-wide bool, false at start, raised and
// restored by the bulk edits of notes. Main thread, or the thread that holds the edit lock.
// No other state.
#include "document/selection/bulk_edit_state.h"

bool EditsInProgress = false;
