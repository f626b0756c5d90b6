// Handing a finished Fep to the FepScript that asked for it: the script's fep handler is called with the
// Fep as a quendal Fep object. Main thread, in the idle pump.
#pragma once

#include <cstdint>

// When the script scriptId still exists, shows "Processing Fep '%s'" with the Fep's name, calls the
// script's handler (the token the scripting side gave it) with the Fep fepId and releases the handler.
// Interim: FepScripts are not run yet, so no handler can be waiting; nothing is called.
void ScriptRunFepHandler(uint32_t scriptId, uint32_t handlerToken, uint32_t fepId);
