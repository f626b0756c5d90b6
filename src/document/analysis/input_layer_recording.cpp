// Live input into layers (see input_layer_recording.h). No state of its own.
#include "document/analysis/input_layer_recording.h"

#include "document/analysis/input_activity.h"

bool InputLayerRecordingActive(bool includeCapture, bool exceptTimedStop) {
    if (InputLayerTrack < 0 && (CaptureTrack < 0 || !includeCapture)) return false;
    return !(exceptTimedStop && TimedStop != 0.0f);
}

bool InputLayerTimedStop() { return InputLayerTrack >= 0 && TimedStop != 0.0f; }
