// The system beep that refused commands sound. Main thread.
#pragma once

#include <cstdint>

// Sounds the system beep (a refused command).
// Interim: no sound is made yet; only the beep hook is called.
void SysBeep(int32_t duration);

// Called by SysBeep with its duration.
using SystemBeepHook = void (*)(int32_t duration);

// Installs the hook SysBeep calls (null: none, the default) and returns the one it replaces. Main thread.
SystemBeepHook SetSystemBeepHook(SystemBeepHook hook);
