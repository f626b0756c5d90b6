// Which FepScript call is running, as the document model asks it: the selection of a track stands for
// the track's saved selection while a script runs. Main thread.
#pragma once

#include <cstdint>

// The id of the FepScript call that runs; kNoScriptCall while none does.
constexpr uint32_t kNoScriptCall = 0xFFFFFFFF;
// Interim: a plain value that stays kNoScriptCall; the script host sets it once it runs scripts.
extern uint32_t ScriptCallContextId;
