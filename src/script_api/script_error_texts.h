// The error texts of script objects: the two support suffixes (the address comes from the scripting
// host) and the raising of an exception with a text, a label filled into a "%s" and a suffix.
// Relies on scripting/host/python_host.h for the support address. Main thread, interpreter lock held.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

// Which suffix a text ends in.
enum class ScriptSuffix {
    None,
    Report,            // " (please email FepScript to <address>)"
    ReportWithFep,     // " (please email Fep and FepScript to <address>)"
    Recurrence,        // " (email <address> if this error continues to appear)"
};

// The suffix as UTF-8 text; empty for None.
std::string ScriptSuffixText(ScriptSuffix suffix);

// Sets the exception type with text (a "%s" in it filled with label when label is not null) followed by
// the suffix. Always returns false, so that validators can return its result.
bool SetScriptError(PyObject* type, const char* text, ScriptSuffix suffix, const char* label = nullptr);

// Sets the exception with the labelled text when label is not null, else the plain text.
bool SetScriptErrorEither(PyObject* type, const char* plain, const char* labelled, const char* label,
                          ScriptSuffix suffix);

// MemoryError "Failed to allocate a <shortName> object" with the report suffix, unless an error is set.
void SetAllocationError(const char* shortName);
