// The time of the last GUI activity, which paces full-frame redraws: recent activity keeps the frame
// period short. Main thread.
#pragma once

#include <cstdint>

// Milliseconds (GetTickCount) of the last recorded activity; 0 before any.
extern uint32_t LastGuiActivityMs;

// Records GUI activity. With a non-zero kind the last-activity time becomes the later of itself and
// now minus 2000 ms (the activity counts, without claiming the whole frame budget at once); kind 0
// makes it now.
// Interim: the frame pacing that reads the time is not built.
void RecordGuiActivity(int32_t kind);
