// FepLink's system figures: processor counts and clock from sysconf and /proc/cpuinfo, physical memory
// from sysconf, and the translated-process test, which is always 0 on Linux. See platform_system_info.h.
// Reads system files only; no locks; any thread.
#include "platform_system_info.h"

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

CpuInfo GetCpuInfo() {
    // Starting values that stand for whatever the sources below do not supply; the clock's is
    // replaced in every case, by a reading or by 3000.
    CpuInfo info{1, 1, 2500};
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) {
        info.logicalCores = static_cast<int>(online);
    }
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // The same package id is repeated for each logical processor, so a set is used to count each
    // package once.
    std::set<std::string> packages;
    int coresPerPackage = 0;
    bool clockRead = false;
    while (std::getline(cpuinfo, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string value = line.substr(colon + 1);
        if (line.rfind("physical id", 0) == 0) {
            packages.insert(value);
        } else if (line.rfind("cpu cores", 0) == 0) {
            coresPerPackage = std::atoi(value.c_str());
        } else if (line.rfind("cpu MHz", 0) == 0 && !clockRead) {
            // Adding 0.5 rounds to the nearest MHz: 2399.998 becomes 2400. A value that does not
            // parse gives 0, which leaves clockRead false so that a later line can still supply
            // the clock.
            info.clockMHz = static_cast<int>(std::atof(value.c_str()) + 0.5);
            clockRead = info.clockMHz > 0;
        }
    }
    if (!clockRead) {
        info.clockMHz = 3000;
    }
    if (coresPerPackage > 0) {
        // Two distinct package ids with 8 cores each give 16; without any id line, one package is
        // assumed.
        info.physicalCores = coresPerPackage * static_cast<int>(packages.empty() ? 1 : packages.size());
    } else {
        info.physicalCores = info.logicalCores;
    }
    return info;
}

int64_t GetPhysicalMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    // Widened before multiplying so the byte count fits: 4194304 pages of 4096 bytes give 16384
    // MiB.
    return static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
}

int IsTranslated() { return 0; }

bool IsTranslatedOrAVX() {
    // Fills in the processor feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return IsTranslated() == 1 || __builtin_cpu_supports("avx");
}
