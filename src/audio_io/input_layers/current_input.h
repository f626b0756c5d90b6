// The audio input being recorded from and the input layer it feeds. Main thread; the capture reads the
// device UID while it sets up.
#pragma once

#include <cstdint>

#include "audio_io/input_layers/input_devices.h"

// Kind 2 (no input) until an audio input is selected for recording.
extern InputSource CurrentInputSource;
// The id of the input layer the recorded input feeds.
extern uint16_t CurrentInputLayer;
