// What the audio and MIDI input is doing (see input_activity.h).
#include "document/analysis/input_activity.h"

uint8_t CaptureRecordingFlags[2] = {0, 0};
int32_t InputLayerTrack = -1;
int32_t CaptureTrack = -1;
int32_t InputRecordingFirstNote = -1;
bool InputRecordingInProgress = false;

bool CaptureRecording() {
    return CaptureRecordingFlags[kCapturingFlag] != 0 || CaptureRecordingFlags[kRecordInProgressFlag] != 0;
}
float TimedStop = 0.0f;
