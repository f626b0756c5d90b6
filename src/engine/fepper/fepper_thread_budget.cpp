// The analysis thread budget (see fepper_thread_budget.h).
#include "engine/fepper/fepper_thread_budget.h"

#include <algorithm>

#include "engine/fepper/fepper_worker_count.h"

// Turns the worker count into an unsigned thread budget, raising anything below 1 to 1 before the
// cast.
uint32_t FepperThreadBudget(bool queued, bool reduce, uint32_t reserved) {
    (void)reserved;
    return static_cast<uint32_t>(std::max(1, FepperWorkerCount(queued, reduce)));
}
