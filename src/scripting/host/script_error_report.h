// Reporting a failure inside Python code to the user: the pending Python exception, with its
// traceback, is shown in a box and cleared, and the failing call is marked for stopping
// (ScriptCallFailed). Main thread, interpreter lock held.
#pragma once

struct QDFepScript;

// Reports the pending Python exception (nothing when none is pending) for instance (null: none).
// extra: a line shown before the traceback, or null.
// Interim: a plain box of the traceback; the script's own window, the closed-script notice and the
// stop of the instance come with the script bridge.
void ReportScriptError(QDFepScript* instance, const char16_t* extra);
