// The input devices' layer hooks (see input_device_layers.h). Main thread.
#include "audio_io/input_device_layers.h"

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/input_activity.h"
#include "document/analysis/input_layer_recording.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/panel_records.h"
#include "platform/mutex.h"

// Keeps the flags in the input device table in step with the selected input layers of the current
// track, and answers questions that rest on those flags. The sync clears every feeds-a-layer mark
// and then sets it again from the layers' setting words, which hold device ids. A layer whose word
// is 0 gets the device that was first among the selected ones on entry. The other functions read
// the marks or the same bindings, so a change to layers or devices shows in DLIsAudioInputArmed
// only after the sync has run.
void DLSyncInputDeviceLayers() {
    InputDevice* selected = nullptr;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        device.flags &= ~kInputDeviceFeedsLayer;
        if (selected == nullptr && (device.flags & kInputDeviceSelected) != 0) selected = &device;
    }
    DLTrack* record = DLTrackRecord(-1);
    DLLayer* layers = record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
    const uint16_t count = layers != nullptr ? record->layerCount : 0;
    bool anyInputLayer = false;
    for (uint16_t l = 0; l < count; ++l) {
        if ((layers[l].flags & kLayerSelected) == 0) continue;
        anyInputLayer = true;
        if (InputDevice* bound = InputDeviceById(layers[l].settingWord)) {
            bound->flags |= kInputDeviceFeedsLayer | kInputDeviceSelected;
        }
    }
    // The device in selected was picked before the loop above marked bound devices, so a layer
    // without a device never gets one that was selected merely through another layer's binding.
    // With no device selected on entry, such layers keep the word 0.
    if (anyInputLayer && selected != nullptr) {
        for (uint16_t l = 0; l < count; ++l) {
            if ((layers[l].flags & kLayerSelected) == 0 || layers[l].settingWord != 0) continue;
            layers[l].settingWord = selected->source.deviceId;
            selected->flags |= kInputDeviceFeedsLayer;
        }
    } else if (!anyInputLayer && MidiLearnMode != 0 && InputDeviceInTable(MidiLearnInput)) {
        MidiLearnInput->flags |= kInputDeviceFeedsLayer;
    }
    // Has to follow all the steps that set the feeds-a-layer mark; run earlier, it would deselect
    // devices that are about to be bound.
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if ((InputDeviceTable[k].flags & kInputDeviceFeedsLayer) == 0) InputDeviceTable[k].flags &= ~kInputDeviceSelected;
    }
    // A live recording whose audio capture has not started yet stops it when no audio input stays selected.
    const bool captureRuns = CaptureRecordingFlags[kCapturingFlag] != 0 || CaptureRecordingFlags[kRecordInProgressFlag] != 0;
    if (InputLayerTrack >= 0 && CurrentInputSource.kind == kInputKindAudio && !CaptureUnitRunning.load() && captureRuns) {
        // Looks at the selection as the loop above left it, so an audio input that lost its last
        // layer no longer counts.
        bool audioSelected = false;
        for (uint32_t k = 0; k < InputDeviceCount && !audioSelected; ++k) {
            audioSelected = InputDeviceTable[k].source.kind == kInputKindAudio &&
                            (InputDeviceTable[k].flags & kInputDeviceSelected) != 0;
        }
        if (!audioSelected) DLStopRecording();
    }
    DLInvalidateInputLayerPanel();
}

void DLResetControllerPositions(uint32_t channel, bool apply) {
    // 255 is mapped before the mask, which would turn it into channel 15.
    if (channel == 255) channel = 0;
    channel &= 15;
    const DLTrack* record = DLTrackRecord(-1);
    const DLLayer* layers = record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if (device.source.kind != kInputKindMidi) continue;
        bool chosen = (device.flags & kInputDeviceSelected) != 0;
        for (uint16_t l = 0; !chosen && layers != nullptr && l < record->layerCount; ++l) {
            chosen = (layers[l].flags & kLayerSelected) != 0 && layers[l].settingWord == device.source.deviceId;
        }
        if (!chosen) continue;
        // An MPE device keeps a position per channel; other devices use column 0 whatever the
        // channel, though DLApplyController still receives the channel asked for.
        const uint32_t column = (device.flags & kInputDeviceMpe) != 0 ? channel : 0;
        for (uint32_t controller = 0; controller < 128; ++controller) {
            device.positions[controller][column] = DLControllerRestValue(controller);
            if (apply) DLApplyController(0.0f, &device, -1, controller, channel, -1, true, true);
        }
    }
}

bool DLIsInputLayerArmed() { return InputLayerRecordingActive(0, 0); }

// One device must carry all three bits at once: a connected input that feeds nothing, or a bound
// one that is unplugged, does not count.
bool DLIsAudioInputArmed() {
    constexpr uint32_t kArmed = kInputDeviceSelected | kInputDeviceFeedsLayer | kInputDeviceConnected;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        const InputDevice& device = InputDeviceTable[k];
        if (device.source.kind == kInputKindAudio && (device.flags & kArmed) == kArmed) return true;
    }
    return false;
}
