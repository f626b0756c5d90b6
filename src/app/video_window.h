// The video window: plays the video of the current Fep's source beside the audio, and loops it over
// the Fep's selected time range. While a video accompanies a start, the transport primes its output
// queue and holds it; the window starts it. Relies on the transport (audio_io/playback/) and the
// current Fep's view state. Main thread (the pause: any thread).
#pragma once

// Plays the video with the audio: starts the transport's held output queue.
// Interim: the video window is not built yet; only the held audio starts, at once, with no picture.
void VideoWindowPlay();

// Pauses the video; then, when the current Fep has a video source, no preview plays, the loop is not
// in force (no loop range end, or the loop switch off) and the selection has an end, shows the frame at
// the selection's start (VideoWindowSeek, at least 0). Off the main task (the end-of-playback clean-up
// on the output queue's task) it posts itself to the main-thread queue and returns.
// Interim: the video window is not built yet; there is no picture to pause.
void VideoWindowPause();

// Loops the video over [start, start + duration] (seconds).
// Interim: the video window is not built yet; the request goes only to the loop hook.
void VideoWindowLoop(float start, float duration);

// Called by VideoWindowLoop with its arguments.
using VideoWindowLoopHook = void (*)(float start, float duration);

// Installs the hook VideoWindowLoop calls (null: none, the default) and returns the one it replaces.
// Main thread.
VideoWindowLoopHook SetVideoWindowLoopHook(VideoWindowLoopHook hook);
