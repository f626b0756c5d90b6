// The live-input tick (see live_input_tick.h).
#include "audio_io/input_layers/live_input_tick.h"

#include <algorithm>
#include <variant>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/input_activity.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/playback/transport.h"
#include "document/edit_lock.h"
#include "document/track_extent.h"
#include "document/layer_record.h"
#include "document/track_table.h"
#include "editor/layers_panel_build.h"
#include "editor/side_panels.h"
#include "gui/gui_panels.h"
#include "gui/panel_lookups.h"
#include "platform/clocks.h"
#include "platform/mutex.h"

namespace {

constexpr uint32_t kMpeResetPeriod100ths = 100;
constexpr float kHeldPastStopSeconds = 4.0f;
// The Layers panel's level slider of a layer row.
constexpr uint32_t kLevelControl = 23;

bool ticking = false;
bool mpeStamped = false;
uint32_t lastMpeReset = 0;

void ResetMpeOnceASecond() {
    const uint32_t now = GetTime100ths();
    if (!mpeStamped) {
        mpeStamped = true;
        lastMpeReset = now;
        return;
    }
    if (now - lastMpeReset < kMpeResetPeriod100ths) return;
    lastMpeReset = now;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].portController != nullptr) InputDeviceTable[k].portController->ResetMpeState();
    }
}

void FollowTimedStop() {
    if (TimedStop == 0.0f) return;
    const float now =
        static_cast<float>(static_cast<int64_t>(GetTime100ths() - PlaybackStartTick) + PlayStartPosition) / 100.0f;
    // A released note waiting for this tick's removal holds nothing.
    const bool held = std::any_of(DLLiveNoteTable.begin(), DLLiveNoteTable.end(),
                                  [](const DLLiveNote& live) { return live.released == 0; });
    if (held) {
        if (now - TimedStop > kHeldPastStopSeconds) DLFinishLiveNotes(InputLayerTrack);
    } else if (now > TimedStop) {
        DLStopInputLayers(PlayingAlong == 0 ? 1 : 0, 0, 1);
    }
}

void TakeLiveNoteChanges() {
    if (LiveNotesChanged == 0) return;
    if (DLTrackRecord(InputLayerTrack) == nullptr) {
        LiveNotesChanged = 0;
        return;
    }
    EditLockGuard lock;
    LiveNotesChanged = 0;
    for (size_t k = 0; k < DLLiveNoteTable.size();) {
        if (DLLiveNoteTable[k].released != 0) {
            DLLiveNoteTable.erase(DLLiveNoteTable.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            DLLiveNoteTable[k].changed = 0;
            ++k;
        }
    }
}

// The metronome row of the Layers panel shows the count-in's progress, in red (darker when the click
// before the count-in's end is not a bar line).
void ShowCountIn() {
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    if (GuiPanel* panel = GetPanelById(kLayersPanelIdentity)) {
        for (PanelItem& row : panel->rows) {
            if (row.id != kMetronomeLayerId || row.type != kLayersLayerRowType) continue;
            PanelEntry* entry = PanelEntryByControlId(&row, kLevelControl);
            auto* slider = entry != nullptr ? std::get_if<PanelSliderPayload>(&entry->payload) : nullptr;
            if (slider == nullptr) continue;
            const uint32_t p = CountInProgress;
            slider->value = static_cast<float>(p) / 100.0f;
            slider->colour[0] = (CountInLevel == 0 ? 255u : 176u) * p / 100u;
            slider->colour[1] = 0;
            slider->colour[2] = 0;
        }
    }
    ReleaseMutex(&SidePanelsMutex);
}

}  // namespace

void DLLiveInputTick() {
    if (ticking) return;
    ticking = true;
    // The recorded input's meter follows the level the capture thread measured.
    if (CaptureUnitRunning) DLUpdateInputLevelMeter(CaptureInputLevel.load());
    if (InputLayerTrack >= 0) {
        ResetMpeOnceASecond();
        FollowTimedStop();
    } else {
        mpeStamped = false;
    }
    TakeLiveNoteChanges();
    if (PendingExtentEnd >= 0.0f) {
        if (InputLayerTrack >= 0) DLTrackUpdateExtent(static_cast<uint16_t>(InputLayerTrack), PendingExtentEnd);
        PendingExtentEnd = -1.0f;
    }
    if (FinishRequested != 0) DLFinishInputLayers();
    if (InputLayerTrack >= 0) ShowCountIn();
    ticking = false;
}
