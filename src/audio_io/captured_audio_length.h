// The byte length of the current track's recorded or loaded audio data, kept by the input side while
// audio is captured or opened; undo steps store and restore it with the view. Main thread.
#pragma once

#include <cstdint>

// Interim: a plain value until capture is built; 0 outside tests.
extern uint32_t CapturedAudioByteLength;
