// The recording and live-input state (see live_input_state.h).
#include "audio_io/live_input_state.h"

#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "render/playback_position.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// The recorded input as the capture started: the analysis side reads this copy, never the live
// CurrentInputSource, which the main thread may change meanwhile.
InputSource recordedSource;

// The id of the first selected layer of the current track; 0 when none is.
uint16_t FirstSelectedLayerId() {
    const DLTrack* record = DLTrackRecord(-1);
    const DLLayer* layers = record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
    // A missing record or missing tables leaves layers null, which ends the loop at once and gives
    // 0.
    for (uint16_t k = 0; layers != nullptr && k < record->layerCount; ++k) {
        if ((layers[k].flags & kLayerSelected) != 0) return layers[k].id;
    }
    return 0;
}

}  // namespace

void DLLiveInputBegin() {
    const InputDevice* device = InputDeviceFind(&CurrentInputSource);
    // The device's index is its distance from the start of the table, which DLInputAssignedLayer
    // later compares with its argument.
    LiveInputDevice = device != nullptr ? static_cast<int32_t>(device - InputDeviceTable) : -1;
    LiveInputLayer = CurrentInputLayer != 0 ? CurrentInputLayer : FirstSelectedLayerId();
    // The copy is taken first and its layer replaced afterwards, so LiveInputLayer must already be
    // set; the copy then falls back on the same layer as the capture.
    recordedSource = CurrentInputSource;
    recordedSource.layerId = LiveInputLayer;
    const DLTrack* record = DLTrackRecord(-1);
    // Notes stored before the capture lie below this index and so stay outside the pass.
    LivePassFirstNote = record != nullptr ? static_cast<int32_t>(record->noteLists[0].count) : -1;
    LiveLatencySeconds = 0.0f;
    CaptureLoopStart = -1.0f;
    CaptureLoopEnd = -1.0f;
    // Both ends stay at -1, meaning no loop, unless playback loops.
    if (DLIsLoopPlayback()) CurrentFepTimeRange(&CaptureLoopStart, &CaptureLoopEnd);
    // Raised last, once the values that describe the capture are in place; DLLiveInputEnd lowers
    // it first for the same reason.
    LiveInputActive = true;
}

void DLLiveInputEnd() {
    LiveInputActive = false;
    LiveInputDevice = -1;
    LivePassFirstNote = -1;
    LiveLatencySeconds = 0.0f;
    CaptureLoopStart = -1.0f;
    CaptureLoopEnd = -1.0f;
    LiveInputLayer = 0;
    recordedSource = InputSource{};
}

uint16_t DLInputAssignedLayer(int32_t input) {
    uint32_t layer = 0;
    // The check for a negative input matters because LiveInputDevice is -1 while idle, and an
    // input of -1 would otherwise match it.
    if (input >= 0 && input == LiveInputDevice) {
        layer = DLRecordingInputLayer(&recordedSource, -1);
    } else if (const InputDevice* device = input >= 0 ? InputDeviceAt(static_cast<uint32_t>(input)) : nullptr) {
        // A copy is changed, so the layer stored in the device table stays as it is.
        InputSource source = device->source;
        source.layerId = LiveInputLayer;
        layer = DLRecordingInputLayer(&source, -1);
    }
    // A layer id of 0 means that none was found.
    return layer != 0 ? static_cast<uint16_t>(layer) : LiveInputLayer;
}

bool DLInputLayerKeepsDrums(uint16_t layerId) {
    const DLLayer* layer = DLFindLayerRecord(layerId, -1);
    return layer != nullptr && DLIsDrumsLayer(*layer);
}
