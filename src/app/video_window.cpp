// The video window's loop request. See app/video_window.h. Main thread.
#include "app/video_window.h"

namespace {

VideoWindowLoopHook loopHook = nullptr;

}  // namespace

void VideoWindowLoop(float start, float duration) {
    if (loopHook != nullptr) loopHook(start, duration);
}

VideoWindowLoopHook SetVideoWindowLoopHook(VideoWindowLoopHook hook) {
    VideoWindowLoopHook previous = loopHook;
    loopHook = hook;
    return previous;
}
