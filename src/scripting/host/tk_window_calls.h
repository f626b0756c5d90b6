// The Tk calls the scripting host makes on the scripts' Tk windows: geometry as a screen frame (with
// the frame and title bar an undocked window carries), moves, raising, keeping on top, a fixed size,
// and the native show and hide (the toplevel's deiconify and withdraw, its frame kept) and lowering
// below the main window. Every call does nothing for a record without a window object, or while no Tk
// runs. Main thread; each call takes the interpreter lock for itself.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct _object;
struct QDFepScript_Window;

// The window's frame read from its Tk geometry; false (frame unchanged) when it cannot be read.
bool TkWindowGetFrame(const QDFepScript_Window* record, Rect32* frame);
// Puts the window's frame at frame.
void TkWindowSetFrame(const QDFepScript_Window* record, const Rect32& frame);
// Moves the window's frame so its top-left corner is at (left, top).
void TkWindowMove(const QDFepScript_Window* record, int32_t left, int32_t top);
// Raises the window above its siblings.
void TkWindowLift(_object* window);
// Keeps the window above other windows (on) or not.
void TkWindowSetTopmost(_object* window, bool on);
// Fixes the window's size at its present width and height.
void TkWindowFixSize(_object* window);
// Shows (deiconify) or hides (withdraw) the window; its frame is kept.
void TkWindowShowNative(const QDFepScript_Window* record, bool show);
// Lowers the window below the application's own windows.
void TkWindowOrderBack(const QDFepScript_Window* record);
// Whether the window is shown (mapped) on the screen.
bool TkWindowIsVisible(const QDFepScript_Window* record);
