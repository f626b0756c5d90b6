// The Input panel as the side panels show it: one row per connected device (its name, selected when it
// is an input of the current selection, in the average colour of the layers bound to it) that opens onto
// its buttons and key-setting sliders, and what a press on them does: the row binds or unbinds the
// selected layers and selects the device, a button or slider press acts as the Input panel's sub-entries
// do. Relies on input_panel.h for the rows' contents and on gui/toolkit/ for the panel entries. Main
// thread; the filling runs under the side-panel mutex, the presses without it.
#pragma once

#include <cstdint>

struct GuiPanel;

// Row type of the Input panel's rows.
constexpr uint32_t kInputPanelRowType = 14;

// Fills the panel's rows when its rebuild was asked (PanelRebuild.inputs); false when the rows cannot be
// sized. Which rows are open is kept across rebuilds.
bool InputPanelFill(GuiPanel* panel);

// Drops what the rows keep by table place (which are open, when each flashed, a slider drag begun):
// the device table was emptied (InputDevicesReset), so its places will hold other devices.
void InputPanelForgetRows();

// A note of the device at that table index flashes its row: the row's icon takes the millisecond time
// (it dims over the next second, also after rebuilds) and the interface counts as active.
void InputPanelFlashRow(uint32_t deviceIndex);

// A press on an entry of the Input panel (a context press is the view's, gui/input_panel_clicks.h): rowId
// the device's row, childId its sub-entry or all ones for the row itself, controlId the entry's control;
// a double press on a key-setting slider toggles it between 0 and full scale. Nothing for a row that
// names no device.
void InputPanelPress(bool doubleClick, uint64_t rowId, uint64_t childId, uint32_t controlId);

// A drag of key-setting slider childId of the device row rowId begins: the slider's left edge and width
// and its knob's width, in points, as laid out.
void InputPanelSliderPress(uint64_t rowId, uint64_t childId, int32_t left, int32_t width, int32_t knobWidth);
// The pointer of that drag moved to x: the setting follows (InputPanelSliderDragged) and the panel is
// rebuilt. Nothing without a drag begun.
void InputPanelSliderDrag(int32_t x);
