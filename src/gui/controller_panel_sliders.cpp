// Sliders moved by learnt MIDI controllers (see controller_panel_sliders.h).
#include "gui/controller_panel_sliders.h"

#include <variant>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "gui/layers_panel_clicks.h"
#include "editor/side_panels.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/toolkit/controller_slider_moves.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "platform/mutex.h"

namespace {

// Takes the queued controller moves one at a time and applies each under the side-panel mutex. A
// move is resolved in steps: serial to panel, entry pair to row, learn option to slider. A step
// that finds nothing drops the move without a message. The value goes into the slider's payload
// first, then to the layer or key setting behind it.
constexpr uint32_t kFepScriptsPanelId = 13;

// The slider of the row whose learn option is option, or null.
PanelEntry* SliderWithOption(const GuiPanel& panel, PanelItem* row, uint8_t option) {
    for (PanelEntry& entry : row->entries) {
        if (entry.kind == kEntrySlider && PanelLearnOption(panel.id, entry.controlId) == option) return &entry;
    }
    return nullptr;
}

void Move(const ControllerSliderMove& move) {
    SidePanelsLock();
    GuiPanel* panel = PanelFind(move.panelSerial);
    const bool known = panel != nullptr && (panel->id == kLayersPanelId || panel->id == kFepScriptsPanelId ||
                                            panel->id == kInputPanelId);
    PanelItem* row = known ? PanelFindEntry(panel, move.entry, move.subEntry) : nullptr;
    PanelEntry* slider = row != nullptr ? SliderWithOption(*panel, row, move.option) : nullptr;
    if (slider != nullptr) {
        if (auto* payload = std::get_if<PanelSliderPayload>(&slider->payload)) payload->value = move.value;
        if (panel->id == kLayersPanelId) {
            SetLayerSliderValue(row, slider, move.value);
        } else if (panel->id == kInputPanelId && row->parent != nullptr && move.entry < InputDeviceCount) {
            DLSetKeysValue(static_cast<uint32_t>(move.entry), static_cast<uint32_t>(move.subEntry), move.value);
            DLInvalidateInputLayerPanel();
        }
    }
    ReleaseMutex(&SidePanelsMutex);
    // From here slider only tells whether one was found; it must not be read once the mutex is
    // released.
    if (slider != nullptr) AskPanelsRefresh();
}

}  // namespace

void RunControllerSliderMoves() {
    for (const ControllerSliderMove& move : TakeControllerSliderMoves()) Move(move);
}
