// The system beep (see status_hooks.h). Main thread.
#include "platform/status_hooks.h"

uint32_t SystemBeepCount = 0;

void SysBeep(int32_t duration) {
    (void)duration;
    ++SystemBeepCount;
}
