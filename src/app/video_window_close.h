// Closing the video window when the Fep whose source video it shows goes away. Main thread.
#pragma once

// Closes the video window when it is open.
// Interim: the video window is not built yet, so there is nothing to close.
void VideoWindowClose();
