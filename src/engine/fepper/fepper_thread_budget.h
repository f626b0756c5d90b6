// The number of analysis threads the machine affords, from its processor counts. Reads the platform's
// processor figures (platform/system_info.h), which start-up fills before any task runs. Any thread.
#pragma once

#include <cstdint>

// The fepping worker count (FepperWorkerCount, engine/fepper/fepper_worker_count.h) for the in-process
// analysis: queued (a Fepper job whose work several processes share) caps it at 2, reduce
// ("QD Fepper Reduce Threads") leaves processors free. reserved is not used. At least 1.
uint32_t FepperThreadBudget(bool queued, bool reduce, uint32_t reserved);
