// Notices to the live script slice objects (see script_slice_notices.h).
#include "script_api/script_slice_notices.h"

void ScriptShiftSliceIndexes(uint32_t fepId, uint32_t noteIndex, int32_t position, int32_t count) {
    // Interim: nothing to tell until the scripting API keeps slice objects.
    (void)fepId;
    (void)noteIndex;
    (void)position;
    (void)count;
}
