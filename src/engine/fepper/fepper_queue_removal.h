// Taking a FepList entry's jobs out of the Fepper queue when the entry is removed. Main thread.
#pragma once

#include <cstdint>

// Removes the queue entries of the FepList entry fepIndex.
// Interim: the Fepper queue is not built yet, so there is nothing to remove.
void FepperQueueRemoveFep(int32_t fepIndex);
