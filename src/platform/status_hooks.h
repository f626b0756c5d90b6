// The system beep that refused commands sound. Main thread.
#pragma once

#include <cstdint>

// Sounds the system beep (a refused command).
// Interim: no sound is made yet; the call only counts (SystemBeepCount).
void SysBeep(int32_t duration);
extern uint32_t SystemBeepCount;
