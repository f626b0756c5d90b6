// The Windows-style window calls the editor, the GUI toolkit and the shell are written against: the main
// window's frame and the main view's bounds, the stored mouse position and the left button, showing and
// titling windows, handing the keyboard focus on when a window goes away, the editing view's scroll
// range, and hooks kept for their callers. Main-thread calls; SetScrollRange's layout step runs later on
// the main queue, through the window-layout hook the shell installs. Relies on platform/window_calls.h
// for the window operations and on the main windows' slots (platform/main_window_slots.h).
#pragma once

#include <cstdint>

#include "platform/rectangles.h"
#include "platform/window_handle.h"

// A point of two signed 32-bit coordinates.
struct XYPoint {
    int32_t x;
    int32_t y;
};

// The editing view's scroll record, written by SetScrollRange and read by the shell's window layout.
struct ScrollRecord {
    int32_t bar;
    int32_t redraw;
    int32_t maximum;
    int32_t negatedMinimum;
};
extern ScrollRecord EditingViewScroll;

// The stored frame of the main window, each field passed through a signed 16-bit value. The window is
// ignored.
void GetWindowRect(WindowHandle window, Rect32* rect);
// The stored bounds of the main view, each field passed through a signed 16-bit value. The window is
// ignored.
void GetClientRect(WindowHandle window, Rect32* rect);

// Stores the position the main view reports, as {x = h, y = v}.
void SetMousePosition(Point position);
// The position last stored with SetMousePosition.
void GetMouse(XYPoint* position);
// 1 when the left mouse button is held, else 0 (read from the key-state source).
int32_t IsLeftMouseButtonDown();

// Shows or hides a window: command 0 hides it (HideWindow), 5 orders it to the front without giving it
// the focus; other commands and handles below 10 do nothing. Returns 1 when it acted, else 0.
int32_t ShowWindow(WindowHandle window, int32_t command);

// Sets the window's title to the text. Does nothing for handles below 10 or off the main thread.
void SetWindowTitle(WindowHandle window, const char16_t* text);

// Called when a window is hidden or closed: when it is one of the shell's four main windows, the first
// other main window (slots tried from 0 to 3) whose handle is above 10 is ordered to the front, given the
// keyboard focus, and its menu becomes the application's menu (SetMainMenuFromWindow).
void ActivateNextWindow(WindowHandle window);

// Makes the window's menu the application's main menu, for handles of 10 or more whose window offers one.
void SetMainMenuFromWindow(WindowHandle window);

// For the editing view (kEditingViewHandle) stores bar, redraw, maximum and the negated minimum in
// EditingViewScroll; then, for any window, queues the shell's layout of that window (the window-layout
// hook) on the main queue.
void SetScrollRange(WindowHandle window, int32_t bar, int32_t minimum, int32_t maximum, int32_t redraw);

// Lays out a main window's content after its frame or scroll range changed; the shell's layout. Runs on
// the main thread, from the main queue.
using WindowLayoutHook = void (*)(WindowHandle window);
// Installs the window-layout hook and returns the one it replaces; a queued layout while none is
// installed stops the program. Start-up, main thread.
WindowLayoutHook SetWindowLayoutHook(WindowLayoutHook hook);

// Hooks that do nothing; their callers pass their values.
void SetStatusText(const char* messageKey);
void MouseDownHook(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t SavePanelHook(int32_t value);

// Hides the other window of the pair formed by the shell's main-window slots 1 and 2 when one of them is
// given; WindowBeingHidden holds the handle while it is hidden.
void HideWindowPair(WindowHandle window);
extern WindowHandle WindowBeingHidden;

// Stores {v = y, h = x} in one process-wide point and returns it.
Point* PointToQDPoint(XYPoint point);
