// The video window's loop request. See app/video_window.h. Main thread.
#include "app/video_window.h"

float VideoWindowLoopStart = 0.0f;
float VideoWindowLoopDuration = 0.0f;
uint32_t VideoWindowLoopRequests = 0;

void VideoWindowLoop(float start, float duration) {
    VideoWindowLoopStart = start;
    VideoWindowLoopDuration = duration;
    ++VideoWindowLoopRequests;
}
