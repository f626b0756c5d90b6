// Closing the video window (see video_window_close.h). Main thread.
#include "app/video_window_close.h"

void VideoWindowClose() {}
