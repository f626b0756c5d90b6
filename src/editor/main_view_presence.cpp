// Whether the editor's main view exists, and its redraw request (see main_view_presence.h).
#include "editor/main_view_presence.h"

bool MainViewExists = false;

namespace {

MainViewRedrawHook redrawHook = nullptr;

}  // namespace

void RequestMainViewRedraw() {
    if (redrawHook != nullptr) redrawHook();
}

MainViewRedrawHook SetMainViewRedrawHook(MainViewRedrawHook hook) {
    MainViewRedrawHook previous = redrawHook;
    redrawHook = hook;
    return previous;
}
