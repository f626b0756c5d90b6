// The number of analysis threads the machine affords, from its processor counts. Reads the platform's
// processor figures (platform/system_info.h), which start-up fills before any task runs. Any thread.
#pragma once

#include <cstdint>

// With p physical cores and l logical processors: trunc((l / p >= 2 ? 1.2 : 1.0) x p + 0.5), so
// hyper-threading adds a fifth; queued (a Fepper job) caps it at 2; reduce ("QD Fepper Reduce
// Threads") leaves cores free: max(2, p - 2) without hyper-threading, else p - 1 below 5 cores and
// p - 2 from 5 on. reserved is not used. At least 1.
// Interim: the Fepper scheduler that owns this budget is not built; only the figure is given.
uint32_t FepperThreadBudget(bool queued, bool reduce, uint32_t reserved);
