// Seeking the video window (see video_seek.h). Main thread.
#include "app/video_seek.h"

void VideoWindowSeek(float seconds) { (void)seconds; }
