// Reporting a failure inside Python code to the user: the pending Python exception becomes one report
// text (the script, the message, the error type, the place to check and the script's own frames) shown
// in the FepScript editor as an annotation at the failing line of an installed script, else in a box; the failing call is marked (ScriptCallFailed) and the named script is marked failed, so the
// leave that follows stops it. Main thread, interpreter lock held.
#pragma once

#include <cstdint>
#include <string>

// Reports the pending Python exception (nothing when none is pending) for the script of that name
// (null: none), shown over owner (null: the main window).
void ReportScriptError(const char16_t* name, const void* owner);
// Where a report points in the script's files: the place's full path (empty when none is known), its
// 1-based line and column (-1 when unknown), whether the error is about indentation, and whether the
// report goes to the FepScript editor (a known place of an installed script).
struct ScriptErrorPlace {
    std::u16string fullPath;
    int64_t line = -1;
    int64_t column = -1;
    bool indentation = false;
    bool toEditor = false;
};

// The report text of ReportScriptError for the exception (type, value, traceback, all may be null but
// the type), and its place when place is given; marks nothing and shows nothing. Interpreter lock held.
std::u16string ScriptErrorReportText(const char16_t* name, void* type, void* value, void* traceback,
                                     ScriptErrorPlace* place = nullptr);

// The report of a failure without a Python error: "FepScript '%s' has terminated due to an unknown error
// (code %d)." (left out without a name), then the request to write to support. Marks the call and the
// script failed and shows the text. Codes: 1 and 2 the traceback module, 6 an entry that failed
// without an exception, 7 the error's type names.
void UnknownScriptError(int32_t code, const char16_t* name, const void* owner);

// The path as a report shows it: inside the named script's folder relative to that folder, elsewhere in
// the user's FepScripts folder relative to it, otherwise unchanged. Prefixes compare exactly (Linux
// paths).
// Returns a pointer into path.
const char16_t* ScriptRelativePath(const char16_t* path, const char16_t* scriptName);
