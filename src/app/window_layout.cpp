// The shell's window layout (see window_layout.h). Main thread only.
#include "app/window_layout.h"

namespace {

WindowLayoutHook layoutHook = nullptr;

}  // namespace

void ArrangeWindowLayout(WindowHandle window) {
    if (layoutHook != nullptr) layoutHook(window);
}

WindowLayoutHook SetWindowLayoutHook(WindowLayoutHook hook) {
    WindowLayoutHook previous = layoutHook;
    layoutHook = hook;
    return previous;
}
