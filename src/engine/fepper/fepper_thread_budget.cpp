// The analysis thread budget (see fepper_thread_budget.h).
#include "engine/fepper/fepper_thread_budget.h"

#include <algorithm>

#include "platform/system_info.h"

uint32_t FepperThreadBudget(bool queued, bool reduce, uint32_t reserved) {
    (void)reserved;
    const int32_t physical = std::max(1, PhysicalCPUCount);
    const int32_t logical = std::max(1, LogicalCPUCount);
    const bool hyperThreads = logical / physical >= 2;
    int32_t budget = static_cast<int32_t>((hyperThreads ? 1.2 : 1.0) * physical + 0.5);
    if (queued) budget = std::min(budget, 2);
    if (reduce) {
        if (!hyperThreads) budget = std::max(2, physical - 2);
        else budget = physical < 5 ? physical - 1 : physical - 2;
    }
    return static_cast<uint32_t>(std::max(1, budget));
}
