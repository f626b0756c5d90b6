// The docked side panels' response to the pointer: hover flags of panels, rows, entries and scroll bars,
// clicks on headers, rows and entries handed to the panel's owner on copies with the side-panel mutex
// released, the title's press-drag and release-toggle, the panel icon's toggle, the scroll wheel and
// animated scrolling, and the slider drag run as the editor's panel drag. Makes and ends the one PanelDrag
// record (gui/toolkit/panel_drag_record.h). Main task; every entry point takes the side-panel mutex
// (editor/side_panels.h) and releases it before calling a content handler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/gui_panels.h"
#include "gui/toolkit/panel_drag_record.h"

// A press moves this far in x or y (points) before it counts as a drag rather than a click.
constexpr int32_t kPanelDragThreshold = 4;
// A release this soon (ms) after a drag ended, while the editor still reports a drag, clicks nothing.
constexpr uint32_t kPanelClickAfterDragMs = 100;

// Works out the hover state for the pointer at (x, y) in the main view's points: clears the previous
// flags (remembering in panel flag 128 whether the pointer was over each panel), then marks the first
// shown panel whose header (flag 2), scroll bar (its hovered part: 1 thumb, 4 above it, 5 below it) or
// open content (flag 4) is under the pointer, its hovered row and child (row flag 2) and their entries
// (entry flag 2; a slider's hovered part: 1 within 5 points of the knob, 2 left of it, 3 right of it).
// Answers whether the pointer is over a panel. Takes the side-panel mutex; main task.
bool PanelsOnMouseMove(int32_t x, int32_t y);

// The pointer left the view: no panel, row, entry or scroll part stays hovered, and the hover preview's
// candidate goes (a preview hovering started stops). Takes the side-panel mutex; main task.
void PanelsOnMouseExited();

// Whether the pointer is over a panel's header, content or scroll bar as the last move found it, or a
// panel drag runs: the editor and the hover help leave the pointer to the panels then. Main task.
bool PanelsHavePointer();

// The hover help id the last move left: the hovered entry's label, or the hovered panel's name (an
// inactive panel, or content with no row under the pointer); empty elsewhere. Main task.
const std::u16string& PanelHoverHelpId();

// Clears every panel's, row's and entry's hover state and the hover help id, as a popup menu opening
// over the panels leaves them. Takes the side-panel mutex; main task.
void ResetPanelsHover();

// A press (release false) or a release (release true) at (x, y); true when a panel took it. A press
// goes to the first shown panel under the pointer as the last move found it: its header's entries, its
// scroll bar, or its open content's hovered row (the owner's click handler by row type, on a copy,
// with the mutex released). A press on a header title starts a panel drag whose release without moving
// 4 points toggles the panel open or collapsed; a plain press on a slider's knob starts a slider drag.
// Takes the side-panel mutex; main task.
bool PanelsOnMouseButton(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release);

// A wheel (axis 2) or trackpad (1 vertical, 0 horizontal) amount in rows for the panel under the
// pointer; true when the pointer was over a panel's header, content or scroll bar (a horizontal
// amount moves nothing but is taken). Takes the side-panel mutex; main task.
bool PanelsScrollWheel(int32_t amount, int32_t axis);

// Scrolls a panel's vertical content: relative adds amount to the target, otherwise the target becomes
// the drag's start value less amount x content height / track length; inRows multiplies amount by the
// first row's height. The target is clamped to 0 .. max(0, content - visible + first row's height)
// (unclamped: only at 0). A change animates over 100 ms from the old target and refreshes the panels.
// Nothing when the panel has no rows. The caller holds the side-panel mutex.
void SetPanelScroll(GuiPanel* panel, int32_t amount, bool relative, bool inRows, bool unclamped);

// Scrolls the open panel with that id so the row (rowId, childId; -1 a top-level row) lies inside its
// content less one row at either end; a child of a collapsed row stands for its parent. The caller holds
// the side-panel mutex.
void ScrollRowIntoView(uint32_t panelId, uint64_t rowId, uint64_t childId, bool unclamped);

// Expands a collapsed row: clears its collapsed flag, lays the panel out again and scrolls so that as
// many of its children as fit (at most the visible rows less one) show. The caller holds the mutex.
void ExpandPanelRow(GuiPanel* panel, PanelItem* row);

// Switches a shown panel between open and collapsed and asks for a refresh and re-layout. The caller
// holds the side-panel mutex.
void TogglePanelCollapsed(GuiPanel* panel);

// Starts a drag of kind at (x, y) from the row (rowId, childId) of the panel and, for a slider drag, a
// copy of the pressed entry; it runs as the editor's panel drag (drag action 32) with this file's drag
// callbacks, which step it by PanelDragTrack and end it by EndPanelDrag before the editor's EndDragAction.
// Any drag already running is ended first. The caller holds the side-panel mutex.
void BeginPanelDrag(uint32_t kind, int32_t x, int32_t y, float startValue, uint64_t panelSerial, uint64_t rowId,
                    uint64_t childId, const PanelEntry* entry, uint32_t rowType);
// The panel drag's step while the button is held, the pointer at (x, y) in the main view's points. A
// row drag of a Fep, a layer of a Fep or a sound that reaches the editing area is dropped there at once
// (once per drag): the notes it makes become a note move that the pointer carries on. Main task; takes
// the side-panel mutex itself.
void PanelDragTrack(int32_t x, int32_t y);
// A row drag's step at now (hundredths): the panel under the pointer is kept; 6 to 25 points above its
// content it scrolls one row up, up to 25 points below it one row down, each scroll 10 hundredths after
// the last and the first 20 after the pointer left the content; 25 points beyond it or beside it the
// panel is let go. A collapsed panel whose header the pointer rests on for 20 hundredths opens. The
// caller holds the side-panel mutex.
void RowDragAutoScroll(PanelDragRecord& drag, int32_t x, int32_t y, uint32_t now);

// Ends the drag: cancel drops a slider drag's value by rebuilding its panel; otherwise a slider drag
// stores its undo step. Frees the record and records the end time. Main task; without the mutex held.
void EndPanelDrag(bool cancel);
