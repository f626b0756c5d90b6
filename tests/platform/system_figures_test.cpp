// Processor, memory and version figures: the /proc and uname parsers on fixed texts, and the
// readers' answers on this machine within the limits any machine meets.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "platform/system_info.h"

namespace {

// Two cores with two hyper-threads each, one package.
const char kHyperThreadedCpuInfo[] =
    "processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2394.612\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 1\ncpu MHz\t\t: 3100.000\nphysical id\t: 0\ncore id\t\t: 1\n\n"
    "processor\t: 2\ncpu MHz\t\t: 2394.612\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 3\ncpu MHz\t\t: 2394.612\nphysical id\t: 0\ncore id\t\t: 1\n\n";

// Two packages whose cores share core ids.
const char kTwoPackageCpuInfo[] =
    "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 1\ncore id\t\t: 0\n";

// An ARM system: no clock rate, no package or core ids.
const char kArmCpuInfo[] = "processor\t: 0\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd\n\nprocessor\t: 1\nBogoMIPS\t: 48.00\n";

}  // namespace

TEST(ProcessorInfo, CountsCoresNotThreads) {
    struct Row { const char* name; const char* text; int32_t cores; uint32_t megahertz; };
    // A core is a distinct pair of package and core id. The hyper-threaded text holds the pairs
    // (0,0), (0,1), (0,0), (0,1), hence 2. The two-package text holds (0,0) and (1,0), also 2,
    // where counting core ids alone would give 1. Without ids the count is 0, not a guess from the
    // number of processors.
    const Row kRows[] = {
        {"hyper-threaded", kHyperThreadedCpuInfo, 2, 2394},
        {"two packages", kTwoPackageCpuInfo, 2, 3000},
        {"ARM without ids or clock", kArmCpuInfo, 0, 3000},
        {"empty", "", 0, 3000},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CountPhysicalCores(row.text), row.cores) << "physical cores miscounted";
        // The first "cpu MHz" line decides and its fraction is dropped: 2394.612 gives 2394, even
        // though the second processor runs at 3100. With no such line the answer is the default of
        // 3000.
        EXPECT_EQ(CPUSpeedMHzFromCpuInfo(row.text), row.megahertz) << "clock rate misread";
    }
}

TEST(ProcessorInfo, ReadsThisMachine) {
    // This call has to come before the checks below, which read the globals it fills in.
    int32_t physical = ReadProcessorInfo();
    EXPECT_EQ(physical, PhysicalCPUCount) << "ReadProcessorInfo did not answer the physical count";
    EXPECT_GE(PhysicalCPUCount, 1) << "no processor core found";
    EXPECT_GE(LogicalCPUCount, PhysicalCPUCount) << "fewer hardware threads than cores";
    EXPECT_GT(CPUSpeedMHz, 0u) << "no clock rate, not even the default";
    EXPECT_EQ(IsTranslatedProcess(), 0) << "a Linux process counted as translated";
}

TEST(MemoryInfo, ReadsMemTotalInKibibytes) {
    // The result is 16,710,053,888, too large for 32 bits, so the expected product is computed in
    // 64.
    EXPECT_EQ(ReadMemTotalBytes("MemTotal:       16318412 kB\nMemFree:  1 kB\n"), 16318412ull * 1024)
        << "MemTotal misread";
    EXPECT_EQ(ReadMemTotalBytes("MemFree:  1 kB\n"), 0u) << "a missing MemTotal gave a figure";
    int32_t megabytes = GetInstalledMemoryMB();
    EXPECT_GT(megabytes, 0) << "installed memory could not be read";
}

TEST(SystemVersion, KernelReleaseGivesMajorAndMinor) {
    struct Row { const char* release; bool isRead; int32_t major; int32_t minor; };
    // Only the first two numbers count; whatever follows the minor version is ignored. A release
    // without a minor version, such as "6", is refused as a whole.
    const Row kRows[] = {
        {"6.1.0-18-amd64", true, 6, 1}, {"5.15.153.1-microsoft-standard-WSL2", true, 5, 15},
        {"4.19", true, 4, 19}, {"6", false, 0, 0}, {"", false, 0, 0}, {"x.y", false, 0, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.release);
        // Starting from -1 shows that a refused release still sets both outputs to 0 and does not
        // leave them untouched.
        int32_t major = -1;
        int32_t minor = -1;
        EXPECT_EQ(ParseKernelVersion(row.release, &major, &minor), row.isRead);
        EXPECT_EQ(major, row.major) << "major version misread";
        EXPECT_EQ(minor, row.minor) << "minor version misread";
    }
}

TEST(SystemVersion, ComparesWithTheRunningKernel) {
    // These requests hold on any kernel. Compared as ordinary numbers, 10.12 would fail on a 6.1
    // kernel.
    EXPECT_TRUE(IsOSVersionAtLeast(10, 12)) << "a 10.x request below 10.13 must always hold";
    EXPECT_TRUE(IsOSVersionAtLeast(10, 0));
    struct utsname system;
    ASSERT_EQ(uname(&system), 0);
    int32_t major = 0;
    int32_t minor = 0;
    ASSERT_TRUE(ParseKernelVersion(system.release, &major, &minor)) << "this kernel's release is unreadable";
    EXPECT_TRUE(IsOSVersionAtLeast(major, minor)) << "the running version is not at least itself";
    EXPECT_TRUE(IsOSVersionAtLeast(major, 0));
    EXPECT_FALSE(IsOSVersionAtLeast(major, minor + 1)) << "a newer minor version counted as reached";
    EXPECT_FALSE(IsOSVersionAtLeast(major + 1, 0)) << "a newer major version counted as reached";
    // The minor version matters only when the majors are equal: on a 6.1 kernel, 5.99 counts as
    // reached.
    EXPECT_TRUE(IsOSVersionAtLeast(major - 1, 99)) << "an older major version counted as not reached";
}
