// The ARA-style layer's assertion hook and debug log. Host misuse that the layer or the plug-in detects is
// reported through the hook, which reaches the host's assert function when the host gave one (else the
// debug log); processing goes on. The debug log writes lines to standard error. Any thread; the hook is
// set once at start-up before other threads use it.
#pragma once

namespace ARA {

// The host's assert function: file and line of the check, and the condition text that failed.
using HostAssertFunction = void (*)(const char* file, int line, const char* condition);

// Installs the host's assert function (nullptr: report to the debug log only).
void SetHostAssertFunction(HostAssertFunction function);

// Reports condition through the assertion hook; returns normally.
void ReportAssertion(const char* file, int line, const char* condition);

// Writes one line, formatted like printf (also "%ls" for wide text), to standard error.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ARA

// Reports text through the assertion hook when condition is false; evaluates to nothing.
#define ARA_VALIDATE(condition, text)                               \
    do {                                                            \
        if (!(condition)) ::ARA::ReportAssertion(__FILE__, __LINE__, text); \
    } while (0)
