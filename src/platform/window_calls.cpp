// Window operations over SDL windows (see window_calls.h). Relies on platform/window_stacking.h for the
// stacking order, platform/main_queue.h and platform/task.h for HideWindow from other threads, and
// platform/window_changes.h for handing the focus on after a hide.
#include "platform/window_calls.h"

#include <SDL2/SDL.h>

#include "platform/main_queue.h"
#include "platform/task.h"
#include "platform/window_changes.h"
#include "platform/window_stacking.h"

Rect32 StoredWindowFrame = {0, 0, 0, 0};
Rect32 StoredViewBounds = {0, 0, 0, 0};

namespace {

void HideOnMainThread(SDL_Window* sdlWindow, WindowHandle window) {
    SDL_HideWindow(sdlWindow);
    ActivateNextWindow(window);
}

}  // namespace

void GetStoredWindowFrame16(WindowHandle /*window*/, Rect16* frame) {
    RectToRect16(frame, &StoredWindowFrame);
}

void GetStoredViewBounds16(WindowHandle /*window*/, Rect16* bounds) {
    RectToRect16(bounds, &StoredViewBounds);
}

void GetStoredWindowFrame(WindowHandle window, Rect32* frame) {
    Rect16 narrow;
    GetStoredWindowFrame16(window, &narrow);
    Rect16ToRect(frame, &narrow);
}

cairo_t* GetWindowCGContext(WindowHandle window) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* context = cairo_create(surface);
    cairo_surface_destroy(surface);  // the context keeps the image alive until it is destroyed
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        return nullptr;
    }
    return context;
}

bool IsWindowVisible(WindowHandle window) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr) {
        return false;
    }
    return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0;
}

int32_t UpdateWindow(WindowHandle /*window*/) {
    return 0;
}

int32_t CloseWindow(WindowHandle window) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr) {
        return 0;
    }
    SDL_HideWindow(sdlWindow);
    return 1;
}

int32_t OrderWindowFront(WindowHandle window) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr) {
        return 0;
    }
    RaiseWindowWithoutFocus(sdlWindow);
    return 1;
}

int32_t HideWindow(WindowHandle window) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr) {
        return 0;
    }
    if (IsMainTask()) {
        HideOnMainThread(sdlWindow, window);
        return 1;
    }
    // The window may be destroyed before the main thread gets to the work: remember its id and act
    // only when that id still names the same window.
    const Uint32 windowId = SDL_GetWindowID(sdlWindow);
    PostToMainQueue([windowId, sdlWindow, window] {
        if (windowId == 0 || SDL_GetWindowFromID(windowId) != sdlWindow) {
            return;
        }
        HideOnMainThread(sdlWindow, window);
    });
    return 1;
}

int32_t SetWindowPosition(WindowHandle window, int32_t zOrder, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t flags) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr) {
        return 0;
    }
    if ((flags & kWindowPositionKeepSize) == 0) {
        int left = 0;
        int top = 0;
        int oldWidth = 0;
        int oldHeight = 0;
        SDL_GetWindowPosition(sdlWindow, &left, &top);
        SDL_GetWindowSize(sdlWindow, &oldWidth, &oldHeight);
        SDL_SetWindowSize(sdlWindow, width, height);
        int newWidth = 0;
        int newHeight = 0;
        SDL_GetWindowSize(sdlWindow, &newWidth, &newHeight);
        // SDL keeps the top-left corner; the bottom-left stays put when the top moves by the change.
        if (newHeight != oldHeight) {
            SDL_SetWindowPosition(sdlWindow, left, top + oldHeight - newHeight);
        }
    }
    if ((flags & kWindowPositionKeepPlace) == 0) {
        SDL_Rect screen = {0, 0, 0, 0};
        const int display = SDL_GetWindowDisplayIndex(sdlWindow);
        if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) {
            screen = {0, 0, 0, 0};
        }
        SDL_SetWindowPosition(sdlWindow, screen.x + x, screen.y + y);
    }
    if ((flags & kWindowPositionKeepOrder) == 0) {
        if (zOrder >= 4 && zOrder <= 6) {
            LowerWindowToBack(sdlWindow);
        } else if (zOrder >= 1 && zOrder <= 3) {
            RaiseWindowWithoutFocus(sdlWindow);
        }
    }
    if ((flags & kWindowPositionNoActivate) == 0) {
        SDL_RaiseWindow(sdlWindow);
        SDL_SetWindowInputFocus(sdlWindow);
    }
    return 1;
}
