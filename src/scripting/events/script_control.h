// Which FepScript controls the editing view, and the end of that control: a script that loses control
// gets a ControlEnded event. Main thread.
#pragma once

#include <cstdint>

// The id of the FepScript in control of the view, -1 when none (the value at start).
extern int32_t ScriptControlId;

// Ends the control of script scriptId (-1: the controlling script) and delivers its ControlEnded
// event, deferred to the end of the running script call with defer. Returns whether there was
// something to end.
// Interim: no bound function receives ControlEnded before the event bindings exist; only the
// controlling id is cleared.
bool EndScriptControl(bool defer, int32_t scriptId);
