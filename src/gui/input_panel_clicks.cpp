// Presses on the Input panel's rows (see input_panel_clicks.h).
#include "gui/input_panel_clicks.h"

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"

// Sorts presses on device rows: plain ones go on to InputPanelPress, context ones on the row
// itself open a menu chosen by the device's kind.
int32_t InputPanelOnClick(int32_t x, int32_t y, bool doubleClick, bool contextPress, bool release, uint64_t rowId,
                          uint64_t childId, uint32_t controlId) {
    // Runs before the cast to 32 bits, so only a rowId below InputDeviceCount is narrowed.
    if (release || rowId >= InputDeviceCount) return 1;
    if (!contextPress) {
        InputPanelPress(doubleClick, rowId, childId, controlId);
    } else if (childId == UINT64_MAX) {
        const uint32_t deviceIndex = static_cast<uint32_t>(rowId);
        const InputDevice* device = InputDeviceAt(deviceIndex);
        OpenPopupMenu(device->source.kind == kInputKindAudio ? PopupAudioInput : PopupMidiInput, x, y, deviceIndex, 0);
    }
    return 1;
}
