// Starting and stopping a recording of audio into a track: the capture device, its thread and the
// fepping task started together and stopped together. Main thread.
#pragma once

#include <cstdint>

// Starts recording into the current track. 0 when it started.
// Interim: the capture file, the format hand-over to the fepping and the loop and practice modes are
// not built, so no recording starts (1).
int32_t DLStartRecording(int32_t mode, int32_t arm, int32_t flags);

// Stops the capture device and wakes the capture thread and the fepping task, which end at their next
// look; nothing when no capture runs.
void DLStopRecording();
