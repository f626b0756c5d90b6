// The menu windows: three hidden borderless popup windows (always on top, no taskbar entry, never given
// the focus) that float over the main window, each holding one QDOpenGLView that draws only menus: types
// 0 and 1 serve the menu bar's drop-down lists, 2 the popup menus. Made once at GL start-up and kept for
// the life of the application. Placing a menu window over a menu and hiding the popup window are here too.
// Main thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/rectangles.h"

class QDOpenGLView;

// The window of a menu: its SDL window and the view that fills it.
struct QDMenuWindow {
    SDL_Window* window;
    QDOpenGLView* openGLView;
};

class QDMenuWindowController {
public:
    // Makes a hidden menu window with its view of menuWindowType type (the view shares the one GL context
    // and leaves it current on this window); null when the window system gives no window.
    static std::unique_ptr<QDMenuWindowController> initWithMenuWindowType(int32_t type);
    // Releases the view and the window.
    ~QDMenuWindowController();
    QDMenuWindowController(const QDMenuWindowController&) = delete;
    QDMenuWindowController& operator=(const QDMenuWindowController&) = delete;

    QDMenuWindow* menuWindow() { return &menuWindow_; }
    QDOpenGLView* openGLView() const { return openGLView_; }

private:
    QDMenuWindowController() = default;
    QDMenuWindow menuWindow_{};
    QDOpenGLView* openGLView_ = nullptr;
};

// The menu window of type window (0-2), or null while it is not made.
SDL_Window* MenuWindowOf(int32_t window);

// Places menu window `window` (0-2) over rect (main-view points, top-down) at the main view's screen
// origin plus the rectangle, and shows it without giving it the focus. When the window's backing scale
// differs from the one its context's fonts were made for, BackingScaleX and BackingScaleY take the new
// scale, the context's fonts are made again and RelayoutPending is set. Nothing without the window.
void PositionMenuWindow(const Rect32& rect, int32_t window);

// Hides the popup menu window (ShowWindow with 0) under the documents lock.
void HidePopupMenuWindow();

// Whether the pointer lies over a shown menu window. Keyboard focus that follows the pointer onto a menu
// window (a display without a window manager) is no move to another program.
bool PointerOverMenuWindow();
