// The main-thread commands of a recording into the current track: start (the capture set-up, the
// track's temporary wave file, the capture thread and the fepping task on the growing file), stop, the
// record command with its abort, and the toggle. They talk to the capture thread and the fepping task
// only through their semaphores and the finishing, capturing and unit-running flags. Main thread.
#pragma once

#include <cstdint>

// Starts recording into the current track; 0 when it started. 1 when a fepping task still exists or
// there is no current track (nothing changes then), or when the capture format is refused, the capture
// set-up fails ("Error with CoreAudio recording buffer (1)") or the temporary wave file cannot be made
// (the state is left as reached; a stop ends it). analysisFlag is the analysis mode of the recording;
// fromPlayback takes the start time from the running playback. While a track is armed for live input
// the live-input state starts with it (DLLiveInputBegin), so that the audio's notes land on the input
// layer. reserved is not read.
int32_t DLStartRecording(int32_t reserved, int32_t analysisFlag, int32_t fromPlayback);

// Stops the recording: 1 when none was armed, else 0. The first stop sets the stop index to 1, keeps
// the loop range as the recording's range, stops the device ("Error with CoreAudio recording buffer
// (3)") and wakes the capture thread and the fepping task so that they end; a stop while one is pending
// finishes the recording at once (DLFinishRecording).
int32_t DLStopRecording();

// The record command; returns 1. With abort: raises finishing, wakes both threads and, while the
// capture thread and the fepping task both exist and finishing is raised, polls every 10 ms for up to
// 5 s, then waits 500 ms more. Without abort: DLToggleRecording while a file is being opened, else
// DLStopRecording.
int32_t DLRecordCommand(bool abort);

// Nothing while no track is armed for live input; with no capture and no opening starts a recording
// (DLStartRecording(0, 1, 0)); otherwise raises finishing and wakes the capture thread.
// The engine has no input mode in which the toggle is ignored: it always acts as above.
void DLToggleRecording();
