// Showing an input device's row in the Input panel (see input_panel_reveal.h). Main thread.
#include "gui/input_panel_reveal.h"

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "gui/side_panel_pointer.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/panel_records.h"
#include "platform/mutex.h"

// Turns the device id into its table index, which serves as the row id for scrolling and flashing.
// The side-panel mutex is taken twice and released before each later refresh.
void DLSelectInputDeviceEntry(uint32_t deviceId) {
    const InputDevice* device = InputDeviceById(deviceId);
    if (device == nullptr) return;
    const uint32_t index = static_cast<uint32_t>(device - InputDeviceTable);
    DLInvalidateInputLayerPanel();
    // If the lock order forbids the mutex here, the panel stays invalidated but is neither opened
    // nor scrolled.
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    RefreshPanels(1);
    SidePanelsLock();
    GuiPanel* panel = GetPanelById(kInputPanelId);
    if (panel != nullptr && panel->state == kPanelCollapsed) TogglePanelCollapsed(panel);
    ReleaseMutex(&SidePanelsMutex);
    if (panel == nullptr) return;
    // Refreshes again after a collapsed panel was toggled open, before the scroll looks for the
    // row.
    RefreshPanels(1);
    SidePanelsLock();
    ScrollRowIntoView(kInputPanelId, index, UINT64_MAX, true);
    ReleaseMutex(&SidePanelsMutex);
    InputPanelFlashRow(index);
}
