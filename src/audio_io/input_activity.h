// What the audio and MIDI input is doing, as other subsystems read it: the two recording-state flags
// of an audio capture and the track armed for live input into layers, the
// capture's track and a pending timed stop of live input. Written by the capture and the
// live-input code on the main thread; read on the main thread.
#pragma once

#include <cstdint>

// Two recording-state flags of the audio input: capturing (kCapturingFlag) and record-in-progress
// (kRecordInProgressFlag), both set by DLStartRecording and cleared by DLFinishRecording. Either one set
// means a recording is under way. The capture thread reads them through std::atomic_ref.
extern uint8_t CaptureRecordingFlags[2];
constexpr int kCapturingFlag = 0;
constexpr int kRecordInProgressFlag = 1;

// The track armed for live input into layers (and so for a capture or an opening into it), -1 none.
// Interim: arming the input layers is not built yet, so it stays -1 outside tests.
extern int32_t InputLayerTrack;

// The track of a running audio capture, -1 none: set by DLStartRecording, cleared by DLFinishRecording.
extern int32_t CaptureTrack;

// The time (seconds) of a pending timed stop of live input, 0 none.
// Interim: a plain value; timed stops of live input are not built yet.
extern float InputStopTime;
