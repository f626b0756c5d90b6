// The system beep that refused commands sound: the hook each program's composition root installs, the
// alert tone of platform/alert_tone.h (AlertToneBeep), or the stand-in a test installs. Main thread.
#pragma once

#include <cstdint>

// Sounds the system beep (a refused command) and returns at once, without waiting for the sound: calls
// the installed beep hook (a beep without one stops the program).
void SysBeep(int32_t duration);

// Called by SysBeep with its duration.
using SystemBeepHook = void (*)(int32_t duration);

// The programs' beep: starts the alert tone (the duration is not used).
void AlertToneBeep(int32_t duration);

// Installs the hook SysBeep calls and returns the one it replaces. Main thread.
SystemBeepHook SetSystemBeepHook(SystemBeepHook hook);
