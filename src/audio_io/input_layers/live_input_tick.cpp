// The live-input tick (see live_input_tick.h).
#include "audio_io/input_layers/live_input_tick.h"

#include "audio_io/capture/audio_capture.h"
#include "audio_io/input_layers/input_panel.h"

void DLLiveInputTick() {
    // The recorded input's meter follows the level the capture thread measured.
    if (CaptureUnitRunning) DLUpdateInputLevelMeter(CaptureInputLevel.load());
}
