// The FepScript fep handler call (see fep_handler_calls.h). Main thread.
#include "scripting/fep_handler_calls.h"

void ScriptRunFepHandler(uint32_t /*scriptId*/, uint32_t /*handlerToken*/, uint32_t /*fepId*/) {}
