// The running FepScript call's id (see script_call_context.h).
#include "scripting/script_call_context.h"

uint32_t ScriptCallContextId = kNoScriptCall;
