// The GPU back-end question (see gpu_probe.h). Main thread.
#include "scripting/gpu_probe.h"

bool ScriptMpsAvailable() { return false; }
