// Showing an input device's row in the Input panel, as selecting a layer bound to the device asks for
// (an InputDeviceShownInPanel change record, document/document_changes.h). Relies on the input devices
// (audio_io/input_layers/input_devices.h), the Input panel's rows and the side panels' refresh and
// scrolling. Main thread, without the side-panel mutex held.
#pragma once

#include <cstdint>

// Shows the row of the input device with that id in the input panel: the panel is rebuilt, opened when
// collapsed, scrolled so the row is in view, and the row flashes. Nothing for id 0 or an unlisted id.
// Main thread, without the side-panel mutex held.
void DLSelectInputDeviceEntry(uint32_t deviceId);
