// The debug log's status hook (see debug_log_status.h). Any thread.
#include "platform/debug_log_status.h"

void DebugLogStatus(int32_t channel, int32_t level, const char16_t* text) {
    (void)channel;
    (void)level;
    (void)text;
}
