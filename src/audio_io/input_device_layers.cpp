// The input devices' layer hooks (see input_device_layers.h). Main thread.
#include "audio_io/input_device_layers.h"

void DLSyncInputDeviceLayers() {}

void DLResetControllerPositions(uint32_t channel) { (void)channel; }

void InputDevicePanelSelect(uint32_t deviceId) { (void)deviceId; }

bool DLIsInputLayerArmed() {
    return false;
}
