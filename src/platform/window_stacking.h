// Stacking order of windows: raising a window to the front without making it key, lowering it to the
// back, and reading where it stands. SDL has no call to lower a window or to raise one without
// activating it, so on X11 these use the X library that SDL has already loaded. Main thread only.
#pragma once

struct SDL_Window;

// Orders the window to the front of the stack without giving it the keyboard focus. Other video
// drivers than X11 can only raise a window by activating it, which is what happens there.
void RaiseWindowWithoutFocus(SDL_Window* window);

// Orders the window to the back of the stack. Does nothing where the video driver is not X11.
void LowerWindowToBack(SDL_Window* window);

// The window's place among the top-level windows of its screen, 0 at the back; -1 when it cannot be
// told (not X11, or the window is not on the screen's list).
int WindowStackingIndex(SDL_Window* window);
