// The last GUI activity (see gui_activity.h). Main thread.
#include "gui/gui_activity.h"

#include "platform/clocks.h"

uint32_t LastGuiActivityMs = 0;

void RecordGuiActivity(int32_t kind) {
    const uint32_t now = GetTickCount();
    if (kind == 0) {
        LastGuiActivityMs = now;
        return;
    }
    const uint32_t earlier = now >= 2000 ? now - 2000 : 0;
    if (earlier > LastGuiActivityMs) LastGuiActivityMs = earlier;
}
