// The script in control of the view (see script_control.h). Main thread.
#include "scripting/events/script_control.h"

int32_t ScriptControlId = -1;

bool EndScriptControl(bool /*defer*/, int32_t scriptId) {
    if (scriptId < 0) scriptId = ScriptControlId;
    if (scriptId < 0) return false;
    if (ScriptControlId == scriptId) ScriptControlId = -1;
    return true;
}
