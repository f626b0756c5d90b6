// The part of the main view the docked side panels take and the part they leave free: the left and right
// sides' width scale, which slots show a panel, where the panels' area starts below the menu bar, and the
// rectangle inside the panels that the editing view, its scroll bars and the lower band are laid out in.
// Reads the panel table and the docking slots (gui/toolkit/panel_records.h) and the docked script-window
// strip's height (gui/toolkit/script_dock_strip.h). Main task.
#pragma once

#include <cstdint>

#include "gui/toolkit/panel_records.h"
#include "platform/rectangles.h"

// Whether the panel shows in its slot: collapsed or open, and not suppressed.
bool PanelShown(const GuiPanel& panel);

// Whether a shown panel sits in slot of side (1..4).
bool SlotShowsPanel(uint32_t side, uint32_t slot);

// The width scale of each side's slots, by side (0..4): the left and right sides' as the last layout pass
// set it (at most 1.0), the top and bottom sides' always 1.0.
extern float PanelWidthScale[5];
// Sets the left and right sides' width scale for a window windowWidth points wide: two thirds of the
// width (integer division) over the sum of the 16 left and right slots' widths, at most 1.0.
float SetPanelWidthScale(int32_t windowWidth);

// Where the panels' area starts, in points below the main view's top: the menu bar's height. The strip
// of docked script windows lies right under it.
int32_t PanelsTop();
// The height the editor's bars at the bottom of the view take from the panels' area: the FepList drop
// strip's and the horizontal scroll bar's. The drop strip is collapsed to no height and the time scroll
// bar lies inside the lower band (the view's bottom margin, gui/toolkit/lower_band.h), so together they
// take none.
int32_t EditorBottomBarsHeight();

// The part of rectangle (the view's bounds or the window's frame) that the visible panels leave free: its
// top moved down by the menu bar's height plus the docked script-window strip's less 2, its sides in by
// 4 and its bottom up by the editor's bottom bars, then each side less the widths of its slots that show
// a panel (plus 4 when there are any).
Rect32 ViewRectInsidePanels(const Rect32& rectangle);
