// Whether the editor's main view exists, and its redraw request (see main_view_presence.h).
#include "gui/toolkit/main_view_presence.h"

#include "platform/required_hook.h"

bool MainViewExists = false;

namespace {

MainViewRedrawHook redrawHook = nullptr;

}  // namespace

void RequestMainViewRedraw() {
    RequiredHook(redrawHook, "MainViewRedrawHook")();
}

MainViewRedrawHook SetMainViewRedrawHook(MainViewRedrawHook hook) {
    MainViewRedrawHook previous = redrawHook;
    redrawHook = hook;
    return previous;
}
