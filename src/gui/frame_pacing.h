// Frame pacing: how long the main view waits between timer-driven redraws. Main thread.
#pragma once

#include <cstdint>

// Milliseconds between timer-driven redraws of the main view.
// Interim: a fixed 33 ms; the choice from recording, playback, recent activity and the idle stop is not
// built.
int32_t NextFrameInterval();
