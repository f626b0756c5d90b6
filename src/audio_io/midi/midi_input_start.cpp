// Starting and stopping MIDI input (see midi_input_start.h). The system gives no added or removed
// notifications here, so the source list is compared with the last one read once a second and after
// each sound device event; a difference counts as notification 2.
#include "audio_io/midi/midi_input_start.h"

#include <vector>

#include "audio_io/capture/device_lists.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_input_tick.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/midi/midi_system.h"
#include "platform/clocks.h"
#include "platform/timers.h"

MidiSourceList MidiSourceTable;
int32_t MidiStartTime = -1;
MIDILivePortCntrl* MidiMainController = nullptr;

namespace {

constexpr uint32_t kLiveInputPeriodMs = 10;
constexpr uint32_t kSourcePollTicks = 100;  // once a second at 10 ms

bool tickRunning = false;
uint32_t ticksSincePoll = 0;
std::vector<MidiSystemSource> lastSources;

bool SameSources(const std::vector<MidiSystemSource>& a, const std::vector<MidiSystemSource>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].uniqueId != b[k].uniqueId || a[k].name != b[k].name) return false;
    }
    return true;
}

void LiveInputTimer(LoopTimer*, void*) {
    if (tickRunning) return;
    tickRunning = true;
    DLLiveInputTick();
    if (++ticksSincePoll >= kSourcePollTicks) {
        ticksSincePoll = 0;
        DLPollMidiSources();
    }
    tickRunning = false;
}

}  // namespace

MIDILivePortCntrl& MainMidiController() {
    if (MidiMainController == nullptr) MidiMainController = new MIDILivePortCntrl();
    return *MidiMainController;
}

int32_t DLMidiStart() {
    if (MidiMainController != nullptr && MidiMainController->Port() != nullptr) return 0;
    DLCreateMidiClient();
    // The tick serves audio input and live recording too: it runs even without a MIDI port.
    if (!MainMidiController().ActivatePort()) {
        DLStartLiveInputTimer();
        return 1;
    }
    if (MidiStartTime == -1) MidiStartTime = static_cast<int32_t>(GetTime100ths());
    DLRefreshMidiSources();
    DLStartLiveInputTimer();
    return 0;
}

void DLMidiStop() {
    delete MidiMainController;
    MidiMainController = nullptr;
    DLStopMidiDevices();
    KillTimer(0, kLiveInputTimerId);
    lastSources.clear();
}

void DLCreateMidiClient() {
    MidiSystem& system = CurrentMidiSystem();
    if (!system.HasClient()) system.CreateClient("MIDI Echo");
}

void OnMidiNotification(uint32_t messageId) {
    if (messageId != 2 && messageId != 3) return;
    DLRefreshMidiSources();
    enumerateRecordingDevices();
}

void DLRefreshMidiSources() {
    MidiSourceTable.count = 0;
    if (MidiMainController != nullptr) {
        MidiMainController->GetSources(&MidiSourceTable.count, MidiSourceTable.uniqueIds, MidiSourceTable.names);
        lastSources = CurrentMidiSystem().Sources();
    }
    DLUpdateMidiInputDevices();
}

void DLPollMidiSources() {
    if (MidiMainController == nullptr || !CurrentMidiSystem().HasClient()) return;
    if (!SameSources(CurrentMidiSystem().Sources(), lastSources)) OnMidiNotification(2);
}

void DLStartLiveInputTimer() {
    ticksSincePoll = 0;
    SetTimer(0, kLiveInputTimerId, kLiveInputPeriodMs, LiveInputTimer);
}
