// Windows-style window calls over the window operations (see window_changes.h). The stored mouse
// position, the scroll record, the layout hook and the point of PointToQDPoint are plain main-thread
// values. Relies on the main windows' slots and on the main queue for SetScrollRange's layout step.
#include "platform/window_changes.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/key_state.h"
#include "platform/main_queue.h"
#include "platform/main_window_slots.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "platform/window_calls.h"
#include "platform/required_hook.h"

ScrollRecord EditingViewScroll = {0, 0, 0, 0};
WindowHandle WindowBeingHidden = 0;

namespace {

XYPoint storedMouse = {0, 0};
Point convertedPoint = {0, 0};
WindowLayoutHook installedLayoutHook = nullptr;

void PassThrough16(Rect32* rect) {
    Rect16 narrow;
    RectToRect16(&narrow, rect);
    Rect16ToRect(rect, &narrow);
}

}  // namespace

void GetWindowRect(WindowHandle /*window*/, Rect32* rect) {
    *rect = StoredWindowFrame;
    PassThrough16(rect);
}

void GetClientRect(WindowHandle /*window*/, Rect32* rect) {
    *rect = StoredViewBounds;
    PassThrough16(rect);
}

void SetMousePosition(Point position) {
    storedMouse.x = position.h;
    storedMouse.y = position.v;
}

void GetMouse(XYPoint* position) {
    *position = storedMouse;
}

int32_t IsLeftMouseButtonDown() {
    return CurrentKeyStateSource().IsLeftButtonHeld() ? 1 : 0;
}

int32_t ShowWindow(WindowHandle window, int32_t command) {
    if (!IsRealWindowHandle(window)) {
        return 0;
    }
    if (command == 0) {
        return HideWindow(window);
    }
    if (command == 5) {
        return OrderWindowFront(window);
    }
    return 0;
}

void SetWindowTitle(WindowHandle window, const char16_t* text) {
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    if (sdlWindow == nullptr || text == nullptr || !IsMainTask()) {
        return;
    }
    const std::string title = WideToUtf8(text);
    SDL_SetWindowTitle(sdlWindow, title.c_str());
}

void ActivateNextWindow(WindowHandle window) {
    if (!IsRealWindowHandle(window)) {
        return;
    }
    bool isMainWindow = false;
    for (WindowHandle slot : MainWindowSlots) {
        isMainWindow = isMainWindow || slot == window;
    }
    if (!isMainWindow) {
        return;
    }
    for (WindowHandle slot : MainWindowSlots) {
        if (slot == window || slot <= kFirstWindowHandle) {
            continue;
        }
        SDL_Window* next = SDLWindowFromHandle(slot);
        SDL_RaiseWindow(next);
        SDL_SetWindowInputFocus(next);
        SetMainMenuFromWindow(slot);
        return;
    }
}

void SetMainMenuFromWindow(WindowHandle window) {
    if (!IsRealWindowHandle(window)) {
        return;
    }
    // The menus live inside the main window (the GUI toolkit's in-window menu bar and the menu tree F10
    // posts), so there is no application-wide menu to switch.
}

void SetScrollRange(WindowHandle window, int32_t bar, int32_t minimum, int32_t maximum, int32_t redraw) {
    if (window == kEditingViewHandle) {
        EditingViewScroll.bar = bar;
        EditingViewScroll.redraw = redraw;
        EditingViewScroll.maximum = maximum;
        EditingViewScroll.negatedMinimum = static_cast<int32_t>(0u - static_cast<uint32_t>(minimum));
    }
    // The hook is read when the queued step runs, on the main thread, like every change of it.
    PostToMainQueue([window] {
        RequiredHook(installedLayoutHook, "WindowLayoutHook")(window);
    });
}

WindowLayoutHook SetWindowLayoutHook(WindowLayoutHook hook) {
    const WindowLayoutHook previous = installedLayoutHook;
    installedLayoutHook = hook;
    return previous;
}

void SetStatusText(const char* /*messageKey*/) {}

void MouseDownHook(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/, int32_t /*e*/) {}

int32_t SavePanelHook(int32_t /*value*/) {
    return 0;
}

void HideWindowPair(WindowHandle window) {
    const WindowHandle first = MainWindowSlots[1];
    const WindowHandle second = MainWindowSlots[2];
    if (!IsRealWindowHandle(window)) {
        return;
    }
    WindowHandle other = 0;
    if (window == first) {
        other = second;
    } else if (window == second) {
        other = first;
    }
    if (!IsRealWindowHandle(other)) {
        return;
    }
    WindowBeingHidden = other;
    HideWindow(other);
    WindowBeingHidden = 0;
}

Point* PointToQDPoint(XYPoint point) {
    convertedPoint.v = static_cast<int16_t>(point.y);
    convertedPoint.h = static_cast<int16_t>(point.x);
    return &convertedPoint;
}
