// Window operations on native windows (SDL windows on Linux): showing, hiding, ordering, moving and
// sizing, a drawing context of a window's size, and the stored main-window frame and main-view bounds.
// Every operation ignores handles below 10 and then returns 0 or false. All calls are main-thread calls
// except HideWindow, which from another thread queues its work on the main queue (platform/main_queue.h).
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/rectangles.h"
#include "platform/window_handle.h"

// The main window's frame in top-down screen coordinates, written by the main window's controller
// whenever it places the window; and the main view's bounds {0, 0, height, width}, written by the view's
// GL start-up. Plain values, no lock: written and read on the main thread.
extern Rect32 StoredWindowFrame;
extern Rect32 StoredViewBounds;

// The stored window frame, each field cut to 16 bits. The window is ignored.
void GetStoredWindowFrame16(WindowHandle window, Rect16* frame);
// The stored view bounds, each field cut to 16 bits. The window is ignored.
void GetStoredViewBounds16(WindowHandle window, Rect16* bounds);
// The stored window frame, each field cut to 16 bits and sign-extended back (40000 reads -25536).
// The window is ignored.
void GetStoredWindowFrame(WindowHandle window, Rect32* frame);

// A new cairo drawing context on an ARGB image of the window's size, for drawing made for that window;
// the caller releases it with cairo_destroy. Null for handles below 10 or when it cannot be made.
cairo_t* GetWindowCGContext(WindowHandle window);

// Whether the window is shown.
bool IsWindowVisible(WindowHandle window);

// Does nothing and returns 0: the GL view redraws on its own schedule, so callers' requests to
// redraw after a change need no work.
int32_t UpdateWindow(WindowHandle window);

// Takes the window off the screen; the window's owner keeps it and destroys it. Returns 1, 0 for
// handles below 10.
int32_t CloseWindow(WindowHandle window);

// Orders the window to the front without giving it the keyboard focus. Returns 1, 0 for handles below 10.
int32_t OrderWindowFront(WindowHandle window);

// Hides the window and hands the keyboard focus to the next main window (ActivateNextWindow). Called on
// another thread than the main task, the same work is queued on the main queue and done when the main
// thread drains it (nothing then happens if the window is gone by that time). Returns 1, 0 for handles
// below 10. Any thread.
int32_t HideWindow(WindowHandle window);

// Flag bits of SetWindowPosition: each set bit skips one step.
constexpr uint32_t kWindowPositionKeepPlace = 1;   // no move
constexpr uint32_t kWindowPositionKeepSize = 2;    // no resize
constexpr uint32_t kWindowPositionKeepOrder = 4;   // no reordering
constexpr uint32_t kWindowPositionNoActivate = 8;  // not made key
// Callers pass 14 to move a tool window and 13 to resize one.
constexpr uint32_t kWindowPositionMoveOnly = 14;
constexpr uint32_t kWindowPositionSizeOnly = 13;

// Places the window, step by step, each step skipped when its flag bit is set:
//   1. (bit 2 clear) resize to width x height keeping the bottom-left corner where it was;
//   2. (bit 1 clear) move the top-left corner to (x, y) on the window's screen, y counting down from its
//      top;
//   3. (bit 4 clear) zOrder 4 to 6 orders the window to the back, 1 to 3 to the front, others nothing;
//   4. (bit 8 clear) give the window the keyboard focus and order it to the front.
// Returns 1, 0 for handles below 10.
int32_t SetWindowPosition(WindowHandle window, int32_t zOrder, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t flags);
