// Help > Credits (see credits_display.h). Relies on gui/frame_readouts.h, platform/gui_activity.h and the main
// view's redraw request. Main thread.
#include "app/shell/credits_display.h"

#include "gui/toolkit/main_view_presence.h"
#include "gui/frame_readouts.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"

void StartCreditsDisplay() {
    CreditsShownAt = static_cast<int32_t>(GetTime100ths());
    LastGuiActivityMs = GetTickCount();
    RequestMainViewRedraw();
}
