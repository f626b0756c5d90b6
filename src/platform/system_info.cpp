// The system figures (see system_info.h): counts from sysconf and /proc/cpuinfo, the clock rate
// from /proc/cpuinfo, memory from /proc/meminfo (sysconf as a fallback), the version from uname.
// Start-up code calls the readers on the main thread; the parsers are pure functions.
#include "platform/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

// Gathers processor, memory and kernel figures, with the reading of system text kept apart from
// its parsing. ReadProcessorInfo and GetInstalledMemoryMB each read a /proc file and hand its text
// to parsers that walk it through ForEachField and ParseLeadingNumber. A count or size of 0 from a
// parser means nothing was found, and the reader then falls back on sysconf. ReadProcessorInfo
// writes the processor globals, which hold defaults until then, while the memory figure is only
// returned.
int32_t PhysicalCPUCount = 1;
int32_t LogicalCPUCount = 1;
uint32_t CPUSpeedMHz = 3000;
int32_t InstalledMemoryMB = 0;

namespace {

constexpr uint32_t kUnreportedCPUSpeedMHz = 3000;

// A file that cannot be opened gives an empty text, in which the parsers find no field, so the
// readers need no separate error path.
std::string ReadTextFile(const char* path) {
    std::ifstream file(path);
    if (!file) {
        return {};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Calls visit(key, value) for every "key : value" line of a text.
template <typename Visit>
void ForEachField(std::string_view text, Visit visit) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            // A line without a colon is passed on whole as the key; a blank one gives an empty
            // key, which CountPhysicalCores takes as the end of a block.
            visit(Trim(line), std::string_view());
            continue;
        }
        visit(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
}

// Parses the leading decimal digits of text; false when there are none.
bool ParseLeadingNumber(std::string_view text, uint64_t* value) {
    uint64_t result = 0;
    size_t digits = 0;
    // Nineteen digits always fit a uint64_t, so the sum cannot overflow. Reading stops at the
    // first other character: "2400.123" gives 2400.
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 19) {
        result = result * 10 + static_cast<uint64_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    *value = result;
    return true;
}

}  // namespace

// Four blocks with the pairs (0,0), (0,0), (0,1) and (0,1) give 2 cores. The result is 0 when no
// block has both fields, and ReadProcessorInfo then keeps the thread count.
int32_t CountPhysicalCores(std::string_view cpuinfoText) {
    // A processor block lists its package ("physical id") and its core within it ("core id");
    // hyper-threads of one core repeat the pair. Blocks are separated by blank lines.
    std::set<std::pair<uint64_t, uint64_t>> cores;
    uint64_t package = 0;
    uint64_t core = 0;
    bool hasPackage = false;
    bool hasCore = false;
    auto endBlock = [&] {
        if (hasPackage && hasCore) {
            cores.emplace(package, core);
        }
        // Cleared so that a block lacking one field cannot borrow it from the block before.
        hasPackage = false;
        hasCore = false;
    };
    ForEachField(cpuinfoText, [&](std::string_view key, std::string_view value) {
        if (key.empty()) {
            endBlock();
        } else if (key == "physical id") {
            hasPackage = ParseLeadingNumber(value, &package);
        } else if (key == "core id") {
            hasCore = ParseLeadingNumber(value, &core);
        }
    });
    // The last block may end with the text instead of a blank line; after a blank line this call
    // adds nothing.
    endBlock();
    return static_cast<int32_t>(cores.size());
}

uint32_t CPUSpeedMHzFromCpuInfo(std::string_view cpuinfoText) {
    uint32_t megahertz = 0;
    bool isFound = false;
    ForEachField(cpuinfoText, [&](std::string_view key, std::string_view value) {
        uint64_t whole = 0;
        if (isFound || key != "cpu MHz" || !ParseLeadingNumber(value, &whole)) {
            return;
        }
        isFound = true;
        // A rate too large for 32 bits becomes 0 and, like a reported 0, ends as the default
        // below.
        megahertz = whole > UINT32_MAX ? 0 : static_cast<uint32_t>(whole);
    });
    return megahertz > 0 ? megahertz : kUnreportedCPUSpeedMHz;
}

uint64_t ReadMemTotalBytes(std::string_view meminfoText) {
    uint64_t bytes = 0;
    ForEachField(meminfoText, [&](std::string_view key, std::string_view value) {
        uint64_t kibibytes = 0;
        if (key == "MemTotal" && ParseLeadingNumber(value, &kibibytes)) {
            bytes = kibibytes * 1024;  // the file counts in kB, meaning 1024 bytes
        }
    });
    return bytes;
}

bool ParseKernelVersion(std::string_view release, int32_t* major, int32_t* minor) {
    *major = 0;
    *minor = 0;
    uint64_t first = 0;
    uint64_t second = 0;
    size_t dot = release.find('.');
    // "6.8.0-45-generic" gives 6 and 8. The outputs are set only when both parts are good, so a
    // failure leaves 0 and 0.
    if (dot == std::string_view::npos || !ParseLeadingNumber(release, &first) ||
        !ParseLeadingNumber(release.substr(dot + 1), &second) || first > INT32_MAX || second > INT32_MAX) {
        return false;
    }
    *major = static_cast<int32_t>(first);
    *minor = static_cast<int32_t>(second);
    return true;
}

int32_t ReadProcessorInfo() {
    // Reset first, so a failed sysconf leaves 1 and not the figure of an earlier call.
    PhysicalCPUCount = 1;
    LogicalCPUCount = 1;
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0 && online <= INT32_MAX) {
        LogicalCPUCount = static_cast<int32_t>(online);
        PhysicalCPUCount = LogicalCPUCount;  // when the cores are not listed, count every thread
    }
    std::string cpuinfo = ReadTextFile("/proc/cpuinfo");
    int32_t cores = CountPhysicalCores(cpuinfo);
    if (cores > 0) {
        PhysicalCPUCount = cores;
    }
    CPUSpeedMHz = CPUSpeedMHzFromCpuInfo(cpuinfo);
    return PhysicalCPUCount;
}

int32_t GetInstalledMemoryMB() {
    uint64_t bytes = ReadMemTotalBytes(ReadTextFile("/proc/meminfo"));
    if (bytes == 0) {
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageBytes = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && pageBytes > 0) {
            bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageBytes);
        }
    }
    uint64_t mebibytes = bytes / 1048576u;
    // A MemTotal of 16384000 kB ends here as 16000; a fraction of a mebibyte is dropped, and a
    // figure beyond int32_t is capped.
    return mebibytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mebibytes);
}

int32_t IsTranslatedProcess() {
    return 0;
}

bool IsOSVersionAtLeast(int32_t major, int32_t minor) {
    if (major == 10 && minor < 13) {
        return true;
    }
    int32_t runningMajor = 0;
    int32_t runningMinor = 0;
    struct utsname system;
    if (uname(&system) == 0) {
        ParseKernelVersion(system.release, &runningMajor, &runningMinor);
    }
    // The major number decides first: a running 6.1 satisfies a request for 5.10. When uname
    // fails, 0.0 is compared.
    return runningMajor > major || (runningMajor == major && runningMinor >= minor);
}
