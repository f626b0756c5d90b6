// The fepping worker count (see fepper_worker_count.h). Any thread.
#include "engine/fepper/fepper_worker_count.h"

#include <algorithm>

#include "platform/system_info.h"

int32_t FepperWorkerCount(bool several, bool reduce) {
    const int32_t physical = PhysicalCPUCount > 0 ? PhysicalCPUCount : 1;
    const int32_t logical = LogicalCPUCount > 0 ? LogicalCPUCount : 1;
    const int32_t ratio = logical / physical;
    // Hyper-threads add about a fifth of a core each.
    const int32_t count = ratio > 1 ? static_cast<int32_t>(physical * 1.2 + 0.5) : physical;
    if (several) return std::min(count, 2);
    if (!reduce) return count;
    const int32_t left = ratio < 2 || physical >= 5 ? physical - 2 : physical - 1;
    return std::max(2, left);
}
