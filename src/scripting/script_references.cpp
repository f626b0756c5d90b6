// References held by the interpreter for the document model (see script_references.h).
#include "scripting/script_references.h"

bool ScriptInterpreterRunning() { return false; }

void ScriptReleaseReference(void* object) { (void)object; }
