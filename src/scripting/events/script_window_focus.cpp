// The X input focus and the scripts' Tk windows (see script_window_focus.h). A short-lived connection
// of its own keeps the question away from SDL's and Tk's connections; a window that vanished meanwhile
// answers with an X error, which a handler of our own swallows while the question runs.
#include "scripting/events/script_window_focus.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "scripting/events/script_windows.h"
#include "scripting/host/fep_script_store.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The parent of window, or None when the server cannot tell (the window is gone).
Window ParentOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return None;
    if (children != nullptr) XFree(children);
    return parent == root ? None : parent;
}

}  // namespace

bool ScriptWindowHoldsInputFocus() {
    std::vector<Window> scriptWindows;
    for (const QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning) continue;
        for (const QDFepScript_Window& record : script->windows) {
            if (record.window != nullptr && record.nativeWindow != 0) {
                scriptWindows.push_back(static_cast<Window>(record.nativeWindow));
            }
        }
    }
    if (scriptWindows.empty()) return false;
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    const auto previousHandler = XSetErrorHandler(IgnoreXError);
    // Tk wraps each toplevel in a window of its own, which the window manager may give the focus.
    const size_t announced = scriptWindows.size();
    for (size_t index = 0; index < announced; ++index) {
        const Window wrapper = ParentOf(display.get(), scriptWindows[index]);
        if (wrapper != None) scriptWindows.push_back(wrapper);
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    bool held = false;
    // From the focus window up to the root: the focus may sit on a widget inside a script window.
    for (int depth = 0; focus != None && focus != PointerRoot && depth < 64 && !held; ++depth) {
        held = std::find(scriptWindows.begin(), scriptWindows.end(), focus) != scriptWindows.end();
        focus = ParentOf(display.get(), focus);
    }
    XSync(display.get(), False);
    XSetErrorHandler(previousHandler);
    return held;
}
