// The input devices as the layer operations see them: binding input layers to devices, resetting the
// stored MIDI controller positions, and selecting a device in the devices panel. Main thread.
#pragma once

#include <cstdint>

// Marks the input devices that feed input layers of the current track and binds input layers without
// a device to the selected device.
// Interim: input devices are not built yet; nothing to bind.
void DLSyncInputDeviceLayers();

// Resets the stored controller positions of a MIDI channel (255 = all) to their rest values.
// Interim: input devices are not built yet; nothing to reset.
void DLResetControllerPositions(uint32_t channel);

// Selects the input device with that id in the devices panel; nothing for id 0 or an unlisted id.
// Interim: the devices panel is not built yet; nothing is selected.
void InputDevicePanelSelect(uint32_t deviceId);

// Whether a track is armed for live input into its layers.
// Interim: input layers are not built yet; nothing is ever armed.
bool DLIsInputLayerArmed();
