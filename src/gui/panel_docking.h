// Where the side panels are docked and how big their slots are, as the pointer changes them: the hover of
// slot handles and dividers, the dock target a dragged panel would go to, docking it there (DropPanel,
// with slots removed and made as needed), the size drags of a slot's width and of the split between two
// stacked panels (the cursor over them is gui/toolkit/panel_cursor.h). Main task, under the side-panel
// mutex (editor/side_panels.h).
#pragma once

#include <cstdint>

#include "gui/gui_panels.h"
#include "gui/side_panel_pointer.h"

// A slot is never narrower than this (points); a panel's content not shorter than this by a divider drag.
constexpr int32_t kSlotMinWidth = 30;
constexpr int32_t kDividerMinContent = 92;

// Marks the slot handle or divider (not a slot's last) under the pointer (bit 1, the previous hover moved
// to bit 4 first); true when the pointer is over one of them or over a side's edge strip.
bool HoverDocks(int32_t x, int32_t y);

// The docking place nearest to the pointer for a dragged panel: a side's edge strip (a new slot at that
// edge), a slot's handle (a new slot beside it), the top strip of a slot's column (its top) or a divider k
// of a slot (after its k-th visible panel). Side 0 when none is near.
void FindDockTarget(PanelDragRecord& drag, int32_t x, int32_t y);

// Docks the panel at the drag's target: nothing without a side or when it is the panel's place. The
// panels after it in its old slot move up; a slot left without panels is removed (the side's later slots
// move down); a new slot is made at the target index with the old slot's width (at least 30); otherwise
// the target slot's panels from the target position on move down. A collapsed panel dropped into a new
// slot opens. The table is sorted again and a re-layout asked for.
void DropPanel(GuiPanel* panel, uint32_t side, uint8_t slot, uint8_t position);

// A press on a hovered slot handle or divider starts a size drag; true when one started.
bool BeginSizeDragAtHover(int32_t x, int32_t y);

// One step of a size drag at (x, y): a slot's width follows x (clamped to 30 .. the room two thirds of the
// window leave beside the other side slots), a divider moves weight between the panels above and below it,
// neither keeping less than 92 points of content. A divider of a slot whose length is at most 25 points
// per visible panel moves nothing.
void TrackSizeDrag(PanelDragRecord& drag, int32_t x, int32_t y);
