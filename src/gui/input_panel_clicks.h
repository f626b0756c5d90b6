// A press on the Input panel's rows as the side panels hand it on: a context press on a device's row
// opens that device's menu (switch-off, reset; the MIDI or the audio input menu by the device's kind),
// any other press acts as InputPanelPress (audio_io/input_layers/input_panel_rows.h). Main thread,
// without the side-panel mutex.
#pragma once

#include <cstdint>

// A press (or release) on an entry of the Input panel: rowId the device's row, childId its sub-entry or
// all ones for the row itself, controlId the entry's control; x, y place a context menu. A release, or a
// row that names no device, does nothing. Answers 1.
int32_t InputPanelOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t rowId,
                          uint64_t childId, uint32_t controlId);
