// Moving the video window of the current Fep to a time, when the Fep's source has a picture.
// Main thread.
#pragma once

// Shows the frame at seconds (clamped to 0 and above) in the video window.
// Interim: the video window cannot seek yet; nothing happens.
void VideoWindowSeek(float seconds);
