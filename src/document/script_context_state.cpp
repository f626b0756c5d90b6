// The context state of the main thread (see script_context_state.h). Main thread.
#include "document/script_context_state.h"

int32_t ScriptContextState = kContextNativeCommand;
uint8_t TkLoopActive = 0;
