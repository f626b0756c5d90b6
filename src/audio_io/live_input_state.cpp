// The recording and live-input state (see live_input_state.h).
#include "audio_io/live_input_state.h"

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
    return LiveInputLayer;
}

bool DLInputLayerKeepsDrums(uint16_t layerId) {
    (void)layerId;
    return true;
}
