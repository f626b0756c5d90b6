// Sliders moved by learnt MIDI controllers (see controller_panel_sliders.h).
#include "gui/controller_panel_sliders.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "gui/layers_panel_clicks.h"
#include "editor/side_panels.h"
#include "gui/gui_panels.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "platform/main_queue.h"
#include "platform/mutex.h"

namespace {

constexpr uint32_t kFepScriptsPanelId = 13;

struct SliderMove {
    uint64_t panelSerial;
    uint64_t entry;
    uint64_t subEntry;
    uint8_t option;
    float value;
};

// Moves waiting for the main queue; touched only on the main thread.
std::vector<SliderMove> pending;

// The slider of the row whose learn option is option, or null.
PanelEntry* SliderWithOption(const GuiPanel& panel, PanelItem* row, uint8_t option) {
    for (PanelEntry& entry : row->entries) {
        if (entry.kind == kEntrySlider && PanelLearnOption(panel.id, entry.controlId) == option) return &entry;
    }
    return nullptr;
}

void Move(const SliderMove& move) {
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
    if (slider != nullptr) AskPanelsRefresh();
}

}  // namespace

void QueueControllerSliderMove(uint64_t panelSerial, uint64_t entry, uint64_t subEntry, uint8_t option, float value) {
    const auto same = [&](const SliderMove& m) {
        return m.panelSerial == panelSerial && m.entry == entry && m.subEntry == subEntry && m.option == option;
    };
    const auto found = std::find_if(pending.begin(), pending.end(), same);
    if (found != pending.end()) {
        found->value = std::clamp(value, 0.0f, 1.0f);
        return;
    }
    if (pending.empty()) PostToMainQueue(RunControllerSliderMoves);
    pending.push_back(SliderMove{panelSerial, entry, subEntry, option, std::clamp(value, 0.0f, 1.0f)});
}

void RunControllerSliderMoves() {
    std::vector<SliderMove> moves;
    moves.swap(pending);
    for (const SliderMove& move : moves) Move(move);
}
