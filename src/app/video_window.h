// The video window: plays the video of the current Fep's source beside the audio, and loops it over
// the Fep's selected time range. Main thread.
#pragma once

// Loops the video over [start, start + duration] (seconds).
// Interim: the video window is not built yet; the request goes only to the loop hook.
void VideoWindowLoop(float start, float duration);

// Called by VideoWindowLoop with its arguments.
using VideoWindowLoopHook = void (*)(float start, float duration);

// Installs the hook VideoWindowLoop calls (null: none, the default) and returns the one it replaces.
// Main thread.
VideoWindowLoopHook SetVideoWindowLoopHook(VideoWindowLoopHook hook);
