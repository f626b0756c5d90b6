// The scripting side's answer whether the machine's GPU back end for the separation program is there.
// Main thread (it calls into the embedded interpreter).
#pragma once

// Calls the Python function _mps_available: true when it returns a true value, false when it returns a
// false value or raises.
// Interim: Linux has no such GPU back end, so the answer is false without asking the interpreter.
bool ScriptMpsAvailable();
