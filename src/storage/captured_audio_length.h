// The byte length of the current track's recorded or loaded audio data, kept by the input side while
// audio is captured or opened; undo steps store and restore it with the view. Main thread.
#pragma once

#include <cstdint>

// The undo steps store and restore it with the view; the capture counts its own bytes in
// CapturedByteCount (capture_control.h), so it stays 0 unless an undo step brought a value back.
extern uint32_t CapturedAudioByteLength;
