// FepLink's system figures: processor counts and clock, physical memory, and the translated-process test
// (always 0 on Linux). Read from sysconf and /proc; nothing in the plug-in calls them. Any thread.
#pragma once

#include <cstdint>

struct CpuInfo {
    int physicalCores;  // 1 when unknown
    int logicalCores;   // 1 when unknown
    int clockMHz;       // 2500 by default, 3000 when the clock cannot be read
};

CpuInfo GetCpuInfo();
int64_t GetPhysicalMemoryMB();  // physical memory in MiB, 0 when unknown
int IsTranslated();             // 1 under translation, 0 otherwise (Linux: always 0), -1 on an error
bool IsTranslatedOrAVX();       // IsTranslated() == 1 or the processor offers AVX
