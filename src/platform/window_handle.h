// The window handle type: a reference to a native window passed as a pointer-sized integer. On Linux a
// handle of 10 or more is the address of an SDL window; handles below 10 are no window (null and the
// small sentinel values, such as the editing view's 3), and every window operation ignores them.
// The conversions below only reinterpret the value; they take no lock and may run on any thread.
#pragma once

#include <cstdint>

struct SDL_Window;

using WindowHandle = uintptr_t;

// The smallest handle that stands for a real window.
constexpr WindowHandle kFirstWindowHandle = 10;

// True when the handle names a real window (10 or more).
inline bool IsRealWindowHandle(WindowHandle window) {
    return window >= kFirstWindowHandle;
}

// The handle of an SDL window; 0 for null.
inline WindowHandle WindowHandleFromSDL(SDL_Window* window) {
    return reinterpret_cast<WindowHandle>(window);
}

// The SDL window a handle names; null for handles below 10. The window must still exist.
inline SDL_Window* SDLWindowFromHandle(WindowHandle window) {
    if (!IsRealWindowHandle(window)) {
        return nullptr;
    }
    return reinterpret_cast<SDL_Window*>(window);
}
