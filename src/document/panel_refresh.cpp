// The panel refresh request and its hook. See document/panel_refresh.h. Main thread.
#include "document/panel_refresh.h"

#include "platform/required_hook.h"

namespace {

PanelRefreshHook refreshHook = nullptr;

}  // namespace

void RequestPanelRefresh() {
    RequiredHook(refreshHook, "PanelRefreshHook")();
}

PanelRefreshHook SetPanelRefreshHook(PanelRefreshHook hook) {
    PanelRefreshHook previous = refreshHook;
    refreshHook = hook;
    return previous;
}
