// Which of the three contexts the main thread is in: idle in the Tk main loop, a native command, or a
// call of one FepScript. The document model reads it to learn whether script code may be running (a
// track's saved selection then stands for its selection); the main view's redraws and the progress
// overlay read whether the main thread idles in the Tk main loop. Written only by the brackets of
// scripting/host/command_contexts.h (and by tests that play a context); main thread.
#pragma once

#include <cstdint>

// Values of ScriptContextState below the FepScript ids.
constexpr int32_t kContextIdleInTkLoop = -2;
constexpr int32_t kContextNativeCommand = -1;

// -2 idle in the Tk main loop; -1 a native command runs (the value at program start); 0 or more the
// id of the FepScript whose call runs.
extern int32_t ScriptContextState;

// 1 while the main thread idles in the Tk main loop: set by EndAppCommand, cleared by BeginAppCommand.
extern uint8_t TkLoopActive;
