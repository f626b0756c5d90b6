// The recording and live-input state (see live_input_state.h).
#include "audio_io/live_input_state.h"

#include "audio_io/input_activity.h"
#include "audio_io/input_layers/current_input.h"

bool LiveInputActive = false;
int32_t LiveInputDevice = -1;
int32_t LivePassFirstNote = -1;
uint16_t RecordingTargetLayer = 65535;
float LiveLatencySeconds = 0.0f;
float CaptureLoopStart = -1.0f;
float CaptureLoopEnd = -1.0f;
uint16_t LiveInputLayer = 0;

uint16_t DLInputAssignedLayer(int32_t input) {
    (void)input;
    // The audio input being recorded names its layer; otherwise the live input's own layer.
    const uint32_t layer = DLRecordingInputLayer(&CurrentInputSource, InputLayerTrack >= 0 ? InputLayerTrack : -1);
    return layer != 0 ? static_cast<uint16_t>(layer) : LiveInputLayer;
}

bool DLInputLayerKeepsDrums(uint16_t layerId) {
    (void)layerId;
    return true;
}
