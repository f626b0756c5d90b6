// The ARA-style layer's assertion hook and its debug log on standard error; see ara_debug.h.
// The host's assert function is held in an atomic so any thread may report; the debug log formats each
// line whole before writing it, so lines of different threads do not interleave within a line.
#include "ara_debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace ARA {

namespace {
std::atomic<HostAssertFunction> hostAssert{nullptr};
}  // namespace

void SetHostAssertFunction(HostAssertFunction function) { hostAssert.store(function); }

void ReportAssertion(const char* file, int line, const char* condition) {
    const HostAssertFunction function = hostAssert.load();
    if (function != nullptr) {
        function(file, line, condition);
        return;
    }
    DebugLog("assertion failed at %s:%d: %s", file, line, condition);
}

void DebugLog(const char* format, ...) {
    char line[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "FepLink: %s\n", line);
}

}  // namespace ARA
