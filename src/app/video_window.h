// The video window: plays the video of the current Fep's source beside the audio, and loops it over
// the Fep's selected time range. Main thread.
#pragma once

#include <cstdint>

// The last loop asked for (start and duration in seconds) and how many loops were asked for.
extern float VideoWindowLoopStart;
extern float VideoWindowLoopDuration;
extern uint32_t VideoWindowLoopRequests;

// Loops the video over [start, start + duration].
// Interim: only records the request; the video window is not built yet.
void VideoWindowLoop(float start, float duration);
