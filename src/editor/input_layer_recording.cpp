// Live input into layers (see input_layer_recording.h): answered from the input side's armed
// track and capture flags. Main thread.
// No state of its own.
#include "editor/input_layer_recording.h"

#include "audio_io/input_activity.h"

bool InputLayerRecordingActive(uint32_t reserved, uint32_t includeCapture) {
    (void)reserved;
    if (InputLayerTrack >= 0) return true;
    return includeCapture != 0 && (CaptureRecordingFlags[0] != 0 || CaptureRecordingFlags[1] != 0);
}
