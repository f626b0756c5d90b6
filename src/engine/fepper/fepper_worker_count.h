// How many worker threads fepping uses on this machine: the figure the time estimate divides by and the
// thread count of the in-process analysis. Reads the processor counts of platform/system_info.h, which
// start-up fills before any task runs. Any thread.
#pragma once

#include <cstdint>

// With P physical and L logical processors (1 each when the system does not report them) and
// r = L / P: n = trunc(1.2 P + 0.5) when r > 1 (simultaneous multithreading), else P. several (several
// Fepper processes share the machine) gives min(n, 2); otherwise reduce ("QD Fepper Reduce Threads")
// leaves processors free: max(2, P - 2) when r < 2, max(2, P - 1) when r >= 2 and P < 5, max(2, P - 2)
// when r >= 2 and P >= 5; neither gives n.
int32_t FepperWorkerCount(bool several, bool reduce);
