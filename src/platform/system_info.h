// Processor, memory and system-version figures, read from Linux at start-up.
// The figures are filled once by the start-up code on the main thread, before worker tasks start,
// and only read afterwards (analysis memory checks, the Fepper scheduler, export, audio buffers).
// Sources: sysconf, /proc/cpuinfo, /proc/meminfo and uname.
#pragma once

#include <cstdint>
#include <string_view>

extern int32_t PhysicalCPUCount;  // processor cores; 1 until ReadProcessorInfo
extern int32_t LogicalCPUCount;   // hardware threads the system runs; 1 until ReadProcessorInfo
extern uint32_t CPUSpeedMHz;      // processor clock in MHz, 3000 when the system reports none
extern int32_t InstalledMemoryMB; // installed memory in MiB, stored by the start-up code

// Fills PhysicalCPUCount, LogicalCPUCount and CPUSpeedMHz and returns PhysicalCPUCount. A figure that
// cannot be read keeps its default: 1 core, 1 thread, 3000 MHz.
int32_t ReadProcessorInfo();

// Installed memory in MiB (bytes / 1,048,576, rounded down); 0 when it cannot be read.
int32_t GetInstalledMemoryMB();

// 1 when the process runs translated from another processor's instruction set. Linux runs no
// process translated in that sense, so the answer is always 0.
int32_t IsTranslatedProcess();

// True when the running system's version is at least major.minor. On Linux the version is the
// kernel's major.minor from uname (both 0 when unreadable; the patch level is ignored). Requests
// for 10.x with x below 13 answer true without asking: every system the program runs on is newer.
bool IsOSVersionAtLeast(int32_t major, int32_t minor);

// Parsers of the system's text files, exposed so their rules can be checked on fixed texts.
// Distinct (physical id, core id) pairs of a /proc/cpuinfo text; 0 when it names none.
int32_t CountPhysicalCores(std::string_view cpuinfoText);
// The clock rate a /proc/cpuinfo text reports: its first "cpu MHz" value in whole MHz, or 3000 when
// it reports none (many ARM systems and some virtual machines do not).
uint32_t CPUSpeedMHzFromCpuInfo(std::string_view cpuinfoText);
// MemTotal of a /proc/meminfo text in bytes; 0 when absent.
uint64_t ReadMemTotalBytes(std::string_view meminfoText);
// Major and minor of a kernel release text such as "6.1.0-18-amd64"; false (both 0) when unreadable.
bool ParseKernelVersion(std::string_view release, int32_t* major, int32_t* minor);
