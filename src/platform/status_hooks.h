// The system beep that refused commands sound: the alert tone of platform/alert_tone.h, or the hook a test
// or a silent host installs in its place. Main thread.
#pragma once

#include <cstdint>

// Sounds the system beep (a refused command) and returns at once, without waiting for the sound: calls
// the beep hook when one is installed, else starts the alert tone. duration is passed to the hook only.
void SysBeep(int32_t duration);

// Called by SysBeep with its duration, in place of the alert tone.
using SystemBeepHook = void (*)(int32_t duration);

// Installs the hook SysBeep calls (null: the alert tone, the default) and returns the one it replaces. Main thread.
SystemBeepHook SetSystemBeepHook(SystemBeepHook hook);
