// Placement of the floating tool windows (the detail, palette, rhythm-errors and meter windows) relative
// to the main view: each record remembers the corner of the main view the window is anchored to and its
// offsets from that corner, so the window keeps its place when the main window changes size. Main
// thread only; the records are the shell's (app/shell_window_state.h).
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

// Anchor corners of a tool window.
constexpr uint8_t kAnchorTopLeft = 0;
constexpr uint8_t kAnchorTopRight = 1;
constexpr uint8_t kAnchorBottomLeft = 2;
constexpr uint8_t kAnchorBottomRight = 3;

// The placement record of one floating tool window.
struct ToolWindowPlacement {
    WindowHandle window;
    int32_t xOffset;
    int32_t yOffset;
    uint32_t width;
    uint32_t height;
    uint8_t anchorCorner;  // kAnchorTopLeft .. kAnchorBottomRight
};

// How many placement requests (PlaceToolWindow) are still to be ignored; 2 right after SetToolWindowSize.
extern int32_t PlacementSkipCount;

// The lowest a tool window may stand below the main view's top, in points (room for the menu bar).
constexpr int32_t kToolWindowTopMargin = 72;

// Records where the tool window stands: compares the centre of the frame GetWindowRect reports with the
// centre of the main view's bounds (GetClientRect), halves truncated toward zero, and stores the corner
// and the offsets from it: left of centre or not, and lower (centre at or below the view's) or not.
// When PlacementSkipCount is not 0 it is decremented instead and nothing is recorded.
void PlaceToolWindow(ToolWindowPlacement* placement);

// Moves the window (not sizing it) to the place the record describes, kept inside the main view's bounds
// and at least 72 points below its top; the corrected offsets are stored back in the record.
void ApplyToolWindowPlacement(ToolWindowPlacement* placement);

// Stores the new size, sets PlacementSkipCount to 2, applies the placement, then resizes the window to
// width x height with its position kept.
void SetToolWindowSize(ToolWindowPlacement* placement, uint32_t width, uint32_t height);
