// Where the application puts the scripts' Tk windows, as pure functions over frames: the frame of a
// window anchored to sides of the editing area, the search for a free place when anchored windows
// would cover each other, keeping the result on the main window, the next slot of the strip of docked
// windows across the top of the main window, and how far an anchored window moves when the editing
// area moves. Frames are screen rectangles {top, left, bottom, right} in points, y growing downwards.
// Pure; any thread.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"
#include "platform/window_changes.h"

// Flag bits of a script window record (QDFepScript_Window::flags).
constexpr uint16_t kScriptWindowPlaced = 1;
constexpr uint16_t kScriptWindowNorth = 2;
constexpr uint16_t kScriptWindowSouth = 4;
constexpr uint16_t kScriptWindowEast = 8;
constexpr uint16_t kScriptWindowWest = 16;
constexpr uint16_t kScriptWindowDocked = 32;
constexpr uint16_t kScriptWindowMarkedHidden = 64;
constexpr uint16_t kScriptWindowHiddenToShow = 128;
constexpr uint16_t kScriptWindowFlagArgument = 0x100;
constexpr uint16_t kScriptWindowWithdrawn = 0x200;
constexpr uint16_t kScriptWindowSides = kScriptWindowNorth | kScriptWindowSouth | kScriptWindowEast | kScriptWindowWest;

// Another placed window that a new one might cover: its flags and frame.
struct PlacedScriptWindow {
    uint16_t flags;
    Rect32 frame;
};

// The running layout of the dock strip.
struct DockStripLayout {
    int32_t nextLeft;     // where the next docked window goes, from the strip's left
    int32_t rowTop;       // top of the current row, from the strip's top
    uint32_t areaHeight;  // height the strip takes below the view's header
};

// The flags a window is announced with: "N"/"S"/"E"/"W" anchor to that side, "T" docks (either case;
// other characters are ignored). A docked window always carries N and W and no other side; a window
// with no side and not docked is anchored to all four (centred). flagArgument adds 0x100.
uint16_t ScriptWindowFlagsOfSides(const char* sides, bool flagArgument);

// The frame of a window of frame's size anchored by flags in the editing area: with N and S its top at
// (top + bottom) / 3 - height / 2 (a third of the sum: a little above the middle), with N the area's
// top, with S its bottom; likewise left and right; a side without anchors keeps frame's place.
Rect32 AnchoredScriptWindowFrame(uint16_t flags, const Rect32& frame, const Rect32& editArea);

// The first of others (by index) that rectangle, for a window with flags, would cover: only windows
// anchored to the same single side compete, and overlaps of up to 10 points sideways and 2 points
// up or down are allowed. -1 when none.
int32_t FindCoveredScriptWindow(const Rect32& rectangle, uint16_t flags, const PlacedScriptWindow* others,
                                uint32_t count);

// The first placement of a window that is not docked: the anchored frame when it covers no other
// window; otherwise the best free place beside the covered windows (below or above them for a window
// anchored to the top or bottom, right or left of them for one anchored to the left or right, with
// one second try along the other axis), kept inside the main window. Stays anchored when no place
// is free.
Rect32 FirstScriptWindowPlacement(uint16_t flags, const Rect32& frame, const Rect32& editArea, const Rect32& main,
                                  const PlacedScriptWindow* others, uint32_t count);

// The top-left corner of the next slot of the dock strip for a docked window of width x height, and
// the layout advanced past it. A window that does not fit in the row left starts a new row. inset: 8,
// or 2 while the main window is in full screen.
XYPoint NextDockSlot(DockStripLayout* layout, int32_t width, int32_t height, const Rect32& main,
                     const Rect32& dockStrip, int32_t inset);

// How far a placed window moves when the editing area (and the dock strip) moved from the previous
// rectangles to the present ones: a docked window with the strip's top-left corner; an anchored one by
// the change of the edge it is anchored to, or of the centre when anchored to both, or of the
// top-left corner along an axis without anchors when the other axis has one.
XYPoint ScriptWindowShift(uint16_t flags, const Rect32& previousEditArea, const Rect32& editArea,
                          const Rect32& previousDockStrip, const Rect32& dockStrip);
