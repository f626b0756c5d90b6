// The panel refresh request and its hook. See document/panel_refresh.h. Main thread.
#include "document/panel_refresh.h"

namespace {

PanelRefreshHook refreshHook = nullptr;

}  // namespace

void RequestPanelRefresh() {
    if (refreshHook != nullptr) refreshHook();
}

PanelRefreshHook SetPanelRefreshHook(PanelRefreshHook hook) {
    PanelRefreshHook previous = refreshHook;
    refreshHook = hook;
    return previous;
}
