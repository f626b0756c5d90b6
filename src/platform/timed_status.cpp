// The transient status text and its time stamp. See timed_status.h. Main thread.
#include "platform/timed_status.h"

#include <cstdarg>

#include "platform/clocks.h"
#include "platform/wide_format.h"

char16_t TimedStatusText[kTimedStatusCapacity] = {};
uint32_t TimedStatusTick = 0;

void DLShowTimedStatus(const char16_t* format, ...) {
    if (format == nullptr) {
        TimedStatusText[0] = 0;
    } else {
        va_list arguments;
        va_start(arguments, format);
        fb_vswprintf(TimedStatusText, kTimedStatusCapacity, format, arguments);
        va_end(arguments);
    }
    TimedStatusTick = GetTickCount();
}
