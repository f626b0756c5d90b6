// Whether a layer of the editing view is receiving live input (MIDI or audio played into an armed
// input layer). Sorting and other bulk reorders of notes wait while it is, since the live input
// appends notes as it goes. Relies on audio_io/input_activity.h. Main thread.
#pragma once

#include <cstdint>

// True when a track is armed for live input into layers, or, with includeCapture set, an audio
// capture runs. reserved: callers pass 0.
// Interim: reads only the armed input track and the capture flags; the editor's own input-layer
// state is not built yet.
bool InputLayerRecordingActive(uint32_t reserved, uint32_t includeCapture);
