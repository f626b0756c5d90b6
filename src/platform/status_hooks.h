// Hooks of old that report progress and refusals without a window: the status text of long
// operations and the system beep. Main thread.
#pragma once

#include <cstdint>

// Shows a status text at a level (2 = an operation in progress; an empty text ends it). The hook shows
// nothing: the progress overlay is the user's feedback.
void DebugLogStatus(int32_t level, const char16_t* text);

// Sounds the system beep (a refused command).
// Interim: no sound is made yet; the call only counts (SystemBeepCount).
void SysBeep(int32_t duration);
extern uint32_t SystemBeepCount;
