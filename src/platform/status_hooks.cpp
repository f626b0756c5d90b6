// Status text hook and system beep (see status_hooks.h). Main thread.
#include "platform/status_hooks.h"

uint32_t SystemBeepCount = 0;

void DebugLogStatus(int32_t level, const char16_t* text) {
    (void)level;
    (void)text;
}

void SysBeep(int32_t duration) {
    (void)duration;
    ++SystemBeepCount;
}
