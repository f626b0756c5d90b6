// Raising, lowering and reading the stacking order of SDL windows (see window_stacking.h). On X11 the
// three X library calls SDL lacks are looked up in libX11, which SDL has loaded already; nothing is
// loaded that was not there. The X headers stay inside this file. Main thread only.
#include "platform/window_stacking.h"

#include <dlfcn.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace {

using RestackFunction = int (*)(Display*, ::Window);
using FlushFunction = int (*)(Display*);
using QueryTreeFunction = Status (*)(Display*, ::Window, ::Window*, ::Window*, ::Window**, unsigned int*);
using FreeFunction = int (*)(void*);

struct X11Calls {
    RestackFunction raise = nullptr;
    RestackFunction lower = nullptr;
    FlushFunction flush = nullptr;
    QueryTreeFunction queryTree = nullptr;
    FreeFunction free = nullptr;
    bool isComplete = false;
};

// The X library calls, looked up once in the copy of libX11 already in the process.
const X11Calls& GetX11Calls() {
    static const X11Calls calls = [] {
        X11Calls found;
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr) {
            return found;
        }
        found.raise = reinterpret_cast<RestackFunction>(dlsym(library, "XRaiseWindow"));
        found.lower = reinterpret_cast<RestackFunction>(dlsym(library, "XLowerWindow"));
        found.flush = reinterpret_cast<FlushFunction>(dlsym(library, "XFlush"));
        found.queryTree = reinterpret_cast<QueryTreeFunction>(dlsym(library, "XQueryTree"));
        found.free = reinterpret_cast<FreeFunction>(dlsym(library, "XFree"));
        found.isComplete = found.raise != nullptr && found.lower != nullptr && found.flush != nullptr &&
                           found.queryTree != nullptr && found.free != nullptr;
        return found;
    }();
    return calls;
}

// The X display and window of an SDL window; false when the window is not an X11 window.
bool GetX11Window(SDL_Window* window, Display** display, ::Window* xWindow) {
    if (window == nullptr) {
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    *display = info.info.x11.display;
    *xWindow = info.info.x11.window;
    return GetX11Calls().isComplete;
}

// The child of the root window that holds the window (the window itself, or the frame a window
// manager put around it); 0 when it cannot be found.
::Window TopLevelOf(Display* display, ::Window xWindow, ::Window* rootOut) {
    const X11Calls& x11 = GetX11Calls();
    ::Window current = xWindow;
    for (int depth = 0; depth < 16; ++depth) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x11.queryTree(display, current, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            x11.free(children);
        }
        if (parent == root || parent == 0) {
            *rootOut = root;
            return current;
        }
        current = parent;
    }
    return 0;
}

}  // namespace

void RaiseWindowWithoutFocus(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!GetX11Window(window, &display, &xWindow)) {
        if (window != nullptr) {
            SDL_RaiseWindow(window);
        }
        return;
    }
    GetX11Calls().raise(display, xWindow);
    GetX11Calls().flush(display);
}

void LowerWindowToBack(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!GetX11Window(window, &display, &xWindow)) {
        return;
    }
    GetX11Calls().lower(display, xWindow);
    GetX11Calls().flush(display);
}

int WindowStackingIndex(SDL_Window* window) {
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!GetX11Window(window, &display, &xWindow)) {
        return -1;
    }
    const X11Calls& x11 = GetX11Calls();
    ::Window root = 0;
    const ::Window topLevel = TopLevelOf(display, xWindow, &root);
    if (topLevel == 0) {
        return -1;
    }
    ::Window rootOfRoot = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x11.queryTree(display, root, &rootOfRoot, &parent, &children, &count) == 0) {
        return -1;
    }
    int index = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == topLevel) {
            index = static_cast<int>(i);
        }
    }
    if (children != nullptr) {
        x11.free(children);
    }
    return index;
}
