// The recording's state on the main side and the capture start, finish, reset and loading display:
// the record-armed flag, the stop index, the pending hand-over, the start tick and start frame, and the
// hand-over of a capture to the fepping task. DLStartCapture starts the capture device and the fepping
// task on the track's growing temporary wave file; DLFinishRecording ends both, from the main thread,
// the capture thread (through the main queue) or the fepping task. The capture writer adds to
// CapturedByteCount (document/analysis/capture_work_state.h) under WaveFileMutex and signals the fepping
// semaphore after each write.
#pragma once

#include <atomic>
#include <cstdint>

#include "document/analysis/capture_work_state.h"

// Set by DLStartRecording; DLStopRecording does nothing without it.
extern bool RecordArmed;
// 1 while an armed recording waits to start, else 0. Escape stops such a recording.
// A capture starts at once and the input layers' count-in keeps its own state (CountInProgress), so no
// recording waits armed: it stays 0.
extern int32_t RecordArmState;
// -1 normally; 1 once DLStopRecording asked the recording to stop, back to -1 when it is finished or
// restarted. While it is 0 or more new openings are refused and a further stop finishes at once.
extern std::atomic<int32_t> RecordStopIndex;
// A capture hand-over is pending (openings are refused).
extern bool InputCapturePending;
// GetTime100ths at the start of the recording.
extern uint32_t CaptureStartTick;
// The analysis frame at which the recording starts.
extern int32_t RecordStartFrame;
// The analysis flag the recording was started with.
extern int32_t RecordAnalysisFlag;
// The loop range when the recording was asked to stop (seconds; -1, -1 none).
extern float RecordingRange[2];

// The main-loop timer a resumed capture removes.
constexpr uint32_t kCaptureResumeTimerId = 4663;
// The repeating main-loop timer that redraws the main window while a fep loads.
constexpr uint32_t kLoadingRedrawTimerId = 4664;

// Starts the capture's fep: unless resume, starts the capture device (DLStartCaptureUnit; failure shows
// "Error with CoreAudio recording buffer. (2)" and returns false, the state left as reached); with
// resume removes the resume timer instead. Takes the start time (DLPlaybackTime(0) when fromPlayback,
// else the start of the Fep's selected range), stores its analysis frame as the record start frame
// (RecordStartFrame, AnalysisStartFrame, the slice store's first and end frame), points the fepping
// read path at the current track's first temporary wave file, sets RecordingActive, resets the feed's
// total and creates the fepping task. The format in DLSourceWave and the track's analysis must be set
// first. False when the task cannot be created. Main thread.
bool DLStartCapture(bool resume, int32_t reserved, bool fromPlayback);

// Completes a capture; safe to call more than once and from any thread. Stops the device when it runs
// ("Error with CoreAudio recording buffer (4)"), raises finishing and signals both tasks, waits for the
// block read in progress (InputMutex) and for the render file (RenderFileMutex), clears RecordingActive,
// both capture flags, CaptureTrack and the stop index, sets FeppingProgress to 0 and the input-layer
// recording to -1, asks for the drum separation of a capture into input layers, and clears finishing.
// Off the main thread the device is closed later on the main queue.
// The engine keeps no input mode or state word of its own for a recording, so there is none to end.
void DLFinishRecording();

// Starts the loading display of a fep: stores an undo step of the current track when storeUndo is set,
// resets the level, asks for the view to be drawn again when clearView is set, shows
// "MGS_DLescapetostoploading" as the status text (Escape stops the load), installs the repeating 1 s
// timer that redraws the main window (replacing the previous one) and sets the main window's title.
// Main thread.
// No waveform overview is kept (nothing draws one), so there is none to clear.
void DLBeginLoadingDisplay(bool clearView, bool storeUndo);

// For every document reset: frees the capture format copy and the capture's work buffers and clears
// their pointers (CaptureStateReset). Main thread.
void DLCaptureReset();
