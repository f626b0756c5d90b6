// The side panels' layout and refresh: sorting the panels into their docking slots, the layout pass that
// divides each side among its slots and each slot among its visible panels by their weights (with the
// 150 ms open and close animation), the rows' and entries' rectangles, and the refresh protocol
// (RefreshPanels) with its animation step. The part of the view the panels leave free is worked out in
// gui/toolkit/panel_area.h. Main task, under the side-panel mutex (editor/side_panels.h) where it says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/gui_panels.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/panel_refresh_request.h"

// Sorts the table by side, slot and order, then renumbers the slots of each side 0, 1, ... and the
// orders within each slot 0, 1, ... in table order. Fewer than two panels: nothing.
void SortPanels();

// The layout pass's iterator (BeginPanelLayout, NextPanelLayout).
struct PanelLayoutCursor {
    Rect32 area;
    Rect32 inner;
    uint32_t now;
    float scale;          // the left and right sides' width scale
    uint32_t side;        // 1..4, 5 when done
    uint32_t slot;        // 0..7
    size_t index;         // the next panel to look at in the table
    int32_t running;      // the side's running offset
    int32_t sideLength;
    bool slotStarted;
    uint32_t visible;     // visible panels of the slot
    int32_t weights;      // W
    const GuiPanel* lastVisible;
    int32_t offsetInSlot;
    int32_t previousHeight;  // header plus content height of the slot's previous panel; -1 none
    bool slotHasVisible;
};

// Prepares a layout pass over area (the view's bounds less the bars) with inner the part the panels leave
// free, windowWidth the window's width in points and now the tick count the animations are measured at.
// Sets the left and right sides' width scale.
void BeginPanelLayout(PanelLayoutCursor* cursor, const Rect32& area, const Rect32& inner, int32_t windowWidth,
                      uint32_t now);
// The next panel of the pass with its header and content rectangles (empty for a hidden or suppressed
// panel); none when the pass is done. Writes the slots' rectangles and dividers. On the top and bottom
// sides the panels follow each other from the left, each header a 25-point strip at its left end.
GuiPanel* NextPanelLayout(PanelLayoutCursor* cursor, Rect32* header, Rect32* content);

// Lays out the panel's header row at its header rectangle and its rows (two levels) down its content
// rectangle from the current vertical scroll offset, each with its entries.
void LayoutPanelItems(GuiPanel* panel, uint32_t now);
// Lays out one row at rect (one row height tall) with its entries.
void LayoutPanelItem(PanelItem* row, const Rect32& rect, uint64_t panelSerial);
// Places the row's entries left to right inside its insets: fixed widths, shares of the rest, cut at the
// row's right edge.
void LayoutRowEntries(PanelItem* row);

// MainAreaLeft (editor/view/view_pointer_state.h) is computed here from the keyboard strip's width and the
// left slots that show a panel.

// The current offset of a scroll record at now: the target, except during the 100 ms after a change.
int32_t PanelScrollOffset(const PanelScroll& scroll, uint32_t now);

// Runs the animation step: lays out again (no content builders) while a panel animates, and once more
// after the last animated step. Answers whether it laid out.
bool AnimatePanels(uint32_t now);

// A refresh or animation step is running (main task). The flag a refresh request raises is
// PanelsRefreshPending (gui/toolkit/panel_refresh_request.h).
extern uint8_t PanelsBusy;
// When the pointer's status is to be worked out again is PointerStatusRefreshTime
// (gui/toolkit/main_view_presence.h); the view's tick does it.
