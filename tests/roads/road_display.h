// The test display as a user's hands and eyes: finds top-level windows by their title, sends keys,
// clicks, drags and wheel turns through the X server's XTest extension (the same events a keyboard
// and mouse make), and reads a window's pixels back. No window manager runs on the test display, so
// nothing here asks one for anything. One connection per test process; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An X window id (XID); 0 when none.
using RoadWindow = unsigned long;

// Modifier keys held around a key press.
enum RoadModifiers : uint32_t { kRoadNoModifiers = 0, kRoadShift = 1, kRoadCtrl = 2, kRoadAlt = 4 };

// A window's pixels as packed 0xRRGGBB, row after row.
struct RoadPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels of the rectangle [x0, x1) x [y0, y1) that differ from the other picture's.
    int DifferingPixels(const RoadPicture& other, int x0, int y0, int x1, int y1) const;
};

// Whether DISPLAY names a display with the XTest extension; the reason in *why when not.
bool RoadDisplayReady(std::string* why);

// The first mapped top-level window (searched through every child of the root, so Tk's wrapper
// windows are found too) whose title is exactly title and, when pid is not 0, whose _NET_WM_PID is pid
// or absent; 0 when none.
// SDL sets _NET_WM_PID on every window; Tk on few: ownRequired asks for the process's own mark.
RoadWindow FindRoadWindow(const std::string& title, int pid = 0, bool ownRequired = false);

// The titled top-level windows shown now (menus and other override-redirect windows left out), with
// pid as in FindRoadWindow; each window once, by its title.
std::vector<std::string> RoadShownWindowTitles(int pid = 0);

// The window's place on the screen and size; false when it is gone.
bool RoadWindowFrame(RoadWindow window, int* x, int* y, int* width, int* height);

// Whether the keyboard goes to the window (the X input focus is on it or inside it).
bool RoadHasKeyboard(RoadWindow window);

// Whether a program holds the pointer grabbed now (a posted Tk menu does, and it grabs the keyboard in
// the same step: its keys go to it whatever window has the focus). Asked by taking the pointer for an
// instant: Tk tries a pointer grab again when it finds one held, but not a keyboard grab, so a keyboard
// probe that met a menu's grab would leave that menu posted without the keyboard.
bool RoadPointerGrabbed();

// Moves the pointer to (x, y) inside the window (window coordinates).
void RoadPointTo(RoadWindow window, int x, int y);
// Presses and releases a mouse button at (x, y) inside the window; button 1 left, 3 right.
void RoadClick(RoadWindow window, int x, int y, int button = 1, uint32_t modifiers = kRoadNoModifiers);
// Presses at from, moves there in steps stepMs apart, releases at to; all in window coordinates.
void RoadDrag(RoadWindow window, int fromX, int fromY, int toX, int toY, int stepMs = 20);
// Presses (down) or releases the modifier keys, for a hand that holds them over several events.
void RoadHoldModifiers(uint32_t modifiers, bool down);
// Turns the wheel at (x, y) with the modifiers held: steps above 0 away from the user (button 4), below 0
// towards (button 5).
void RoadWheel(RoadWindow window, int x, int y, int steps, uint32_t modifiers = kRoadNoModifiers);

// Presses and releases one key by its X key name ("o", "Return", "Delete", "Up", "F10") with the
// modifiers held. The pointer should rest over the window meant to get it: without a window manager
// the keyboard follows the pointer.
void RoadKey(const std::string& keyName, uint32_t modifiers = kRoadNoModifiers);
// Types printable ASCII text key by key, with Shift where the keyboard needs it.
void RoadType(const std::string& text);

// The window's pixels as the screen shows them; empty when the window is gone.
RoadPicture GrabRoadWindow(RoadWindow window);
// Waits up to `seconds` until the window's picture has stood still for a fifth of a second (everything
// typed into it drawn), and gives that picture; empty when the window went away or never stood still.
RoadPicture PictureWhenStill(RoadWindow window, double seconds);
// The whole screen, every window on it.
RoadPicture GrabRoadScreen();
// The rectangle of the screen at (x, y) of width x height, clipped to the screen; empty when nothing
// of it lies on the screen.
RoadPicture GrabRoadScreenArea(int x, int y, int width, int height);

// Writes the picture as a binary PPM file (for looking at a failed road's screen afterwards).
void SaveRoadPicture(const RoadPicture& picture, const std::string& path);

// Sends the window manager's close request (WM_DELETE_WINDOW), as a title bar's close button does.
void RoadCloseWindow(RoadWindow window);
