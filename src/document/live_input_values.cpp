// The values of a live input or recording pass (see live_input_values.h).
#include "document/live_input_values.h"

bool LiveInputActive = false;
int32_t LiveInputDevice = -1;
int32_t LivePassFirstNote = -1;
uint16_t RecordingTargetLayer = 65535;
float LiveLatencySeconds = 0.0f;
float CaptureLoopStart = -1.0f;
float CaptureLoopEnd = -1.0f;
uint16_t LiveInputLayer = 0;
