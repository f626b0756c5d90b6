// The one side-panel drag in progress (a slider, a scroll thumb, a row, a panel or a slot's size), from
// the press that may start it to the release or cancel: its record, which the pointer handling of the
// panels (gui/side_panel_pointer.h) makes and ends and the cursor, the drawing and the docking read.
// Main task.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/toolkit/panel_copies.h"

// Drag kinds (PanelDragRecord::kind).
constexpr uint32_t kPanelDragSlider = 0;
constexpr uint32_t kPanelDragScrollThumb = 1;
constexpr uint32_t kPanelDragRow = 2;
constexpr uint32_t kPanelDragPanel = 3;
constexpr uint32_t kPanelDragSize = 4;

// Docking positions (PanelDragRecord::dockPosition) besides a divider's index.
constexpr uint8_t kDockNewSlot = 254;
constexpr uint8_t kDockSlotTop = 255;

// The one drag in progress, from the press that may start it to the release or cancel.
struct PanelDragRecord {
    uint32_t kind = 0;
    PanelEntryCopy entry;       // kind 0: the pressed entry with its payload and row
    uint32_t rowType = 0;       // the source row's type
    uint64_t panelSerial = 0;   // the source panel
    uint64_t rowId = UINT64_MAX;
    uint64_t childId = UINT64_MAX;
    int32_t startX = 0;
    int32_t startY = 0;
    float startValue = 0.0f;    // slider value, scroll target or panel weight at the press
    int32_t previousX = 0;
    int32_t previousY = 0;
    bool moved = false;         // the pointer went kPanelDragThreshold points from the start
    uint32_t startTime = 0;     // GetTickCount at the press
    // Row drags: the drop target found at the last step (panel serial 0: none) and its position (1 onto
    // the row, 2 above it, 3 below it); overEditor: the pointer was over the editing area, no panel.
    uint64_t targetSerial = 0;
    uint64_t targetRowId = UINT64_MAX;
    uint64_t targetChildId = UINT64_MAX;
    uint32_t targetType = 0;
    uint32_t targetPosition = 0;
    bool overEditor = false;
    bool offeredToEditor = false;  // the row was dropped onto the editing area once already
    // Panel and size drags: the docking place (side 0: none; position 0..15 after that visible panel,
    // kDockNewSlot a new slot, kDockSlotTop the top of the slot; for a size drag the divider dragged, or
    // kDockSlotTop for the slot's width).
    uint32_t dockSide = 0;
    uint8_t dockSlot = 0;
    uint8_t dockPosition = 0;
    // Row drags: the panel kept for auto-scrolling (serial 0 none), when (GetTime100ths) the pointer was
    // last inside its content and when it last scrolled; the header the pointer came onto and when.
    uint64_t scrollSerial = 0;
    uint32_t insideTime = 0;
    uint32_t scrollTime = 0;
    uint64_t headerSerial = 0;
    uint32_t headerTime = 0;
};
// The drag in progress; null when none.
extern std::unique_ptr<PanelDragRecord> PanelDrag;
// GetTickCount when the last drag that moved ended; 0 when none did.
extern uint32_t PanelDragEndTime;
